/*
 * Turns the options a user typed for a driver into typed library values and delivers them in two
 * stages. driver_with_options parses the text, finds the driver and has DriverOptions::read
 * convert each value. Keys the driver's scan accepts go into the scan list, and the others wait
 * until apply sets them on the opened device. The DriverOptions object owns the values of both
 * groups until it is destroyed.
 */
#include "platform/sigrok/sr_options.h"

#include "platform/sigrok/sr_discovery.h"
#include "platform/sigrok/sr_library.h"

#include <cerrno>
#include <cstdlib>

namespace jex::sigrok {
namespace {

struct Reserved {
    std::uint32_t key;
    const char* why;
};
// Keys a user may not set as options, because the recording code or the menus control them. `why`
// completes the sentence "OPTION <key> ...".
constexpr Reserved kReserved[] = {
    {SR_CONF_SAMPLERATE, "IS SET IN THE CLOCK MENU (F3)"},
    {SR_CONF_EXTERNAL_CLOCK, "IS SET IN THE CLOCK MENU (F3)"},
    {SR_CONF_CONTINUOUS, "IS THE ANALYZER'S OWN: IT RECORDS UNTIL THE CAPTURE IS COMPLETE"},
    {SR_CONF_TRIGGER_MATCH, "IS THE ANALYZER'S OWN: THE TRIGGER IS SET WITH F1 AND F2"},
};

bool whole_number(const std::string& text, long long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    // Base 0 lets the prefix choose the base: "0x10" is 16 and "010" is 8. errno reveals overflow,
    // and the end pointer reveals trailing text such as "12k".
    value = std::strtoll(text.c_str(), &end, 0);
    return errno == 0 && *end == '\0';
}

bool real_number(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return *end == '\0';
}

// The value in the key's type, or nullptr.
GVariant* convert(int type, const std::string& text) {
    long long whole = 0;
    double real = 0;
    std::uint64_t p = 0, q = 0, size = 0;
    switch (type) {
    case SR_T_STRING: return g_variant_new_string(text.c_str());
    case SR_T_BOOL: return g_variant_new_boolean(sr_parse_boolstring(text.c_str()));
    case SR_T_UINT64: return sr_parse_sizestring(text.c_str(), &size) == SR_OK ? g_variant_new_uint64(size) : nullptr;
    case SR_T_INT32:
        // The number is parsed wider than its target, so "3000000000" is refused here instead of
        // wrapping in the cast.
        return whole_number(text, whole) && whole >= INT32_MIN && whole <= INT32_MAX ? g_variant_new_int32(static_cast<gint32>(whole)) : nullptr;
    case SR_T_FLOAT: return real_number(text, real) ? g_variant_new_double(real) : nullptr;
    // Periods and voltages are fractions, passed as a pair of 64-bit numerator and denominator.
    case SR_T_RATIONAL_PERIOD: return sr_parse_period(text.c_str(), &p, &q) == SR_OK ? g_variant_new("(tt)", p, q) : nullptr;
    case SR_T_RATIONAL_VOLT: return sr_parse_voltage(text.c_str(), &p, &q) == SR_OK ? g_variant_new("(tt)", p, q) : nullptr;
    default: return nullptr;
    }
}

// Undoes what read did for one scan entry: drops the reference to the value, then frees the
// g_malloc0 block.
void free_config(void* data) {
    auto* config = static_cast<sr_config*>(data);
    g_variant_unref(config->data);
    g_free(config);
}

} // namespace

DriverOptions::~DriverOptions() {
    g_slist_free_full(scan_, free_config);
    for (const DeviceOption& option : device_) g_variant_unref(option.value);
}

// Stops at the first bad option. Entries stored before it stay in the object and are released by
// the destructor.
bool DriverOptions::read(sr_dev_driver* driver, const DriverArgument& argument, std::string& reason) {
    for (const DriverOption& option : argument.options) {
        const sr_key_info* info = sr_key_info_name_get(SR_KEY_CONFIG, option.key.c_str());
        if (!info) {
            reason = "UNKNOWN OPTION " + option.key;
            return false;
        }
        for (const Reserved& reserved : kReserved) {
            if (reserved.key == info->key) {
                reason = "OPTION " + option.key + " " + reserved.why;
                return false;
            }
        }
        GVariant* value = convert(info->datatype, option.value);
        if (!value) {
            reason = "BAD VALUE " + option.value + " FOR OPTION " + option.key;
            return false;
        }
        // New variants carry a floating reference. Sinking it makes this object the owner, with
        // one reference per option that is dropped through either scan_ or device_.
        g_variant_ref_sink(value);
        if (scan_takes(driver, info->key)) {
            auto* config = static_cast<sr_config*>(g_malloc0(sizeof(sr_config)));
            config->key = info->key;
            config->data = value;
            scan_ = g_slist_append(scan_, config);
        } else {
            device_.push_back({info->key, option.key, option.value, value});
        }
    }
    return true;
}

// Options are set in the order written, and those set before a refusal stay set.
bool DriverOptions::apply(sr_dev_inst* device, std::string& reason) const {
    for (const DeviceOption& option : device_) {
        bool set = sr_config_set(device, nullptr, option.key, g_variant_ref(option.value)) == SR_OK;
        // Some settings belong to a channel group and not to the device as a whole. Groups are
        // tried in turn until one accepts, and later groups are not asked.
        for (GSList* group = sr_dev_inst_channel_groups_get(device); group && !set; group = group->next)
            set = sr_config_set(device, static_cast<sr_channel_group*>(group->data), option.key, g_variant_ref(option.value)) == SR_OK;
        if (!set) {
            reason = "THE DEVICE TAKES NO OPTION " + option.name + "=" + option.text;
            return false;
        }
    }
    return true;
}

// The driver must be found before its options are read, since read asks that driver which keys its
// scan takes. Whichever step fails has already filled in `reason`.
sr_dev_driver* driver_with_options(const std::string& text, DriverOptions& options, std::string& reason) {
    DriverArgument argument;
    if (!parse_driver_argument(text, argument, reason)) return nullptr;
    sr_dev_driver* driver = find_driver(argument.driver, reason);
    if (!driver || !options.read(driver, argument, reason)) return nullptr;
    return driver;
}

} // namespace jex::sigrok
