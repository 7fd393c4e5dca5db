/*
 * Queries a driver and its devices through the library and turns the answers into plain C++
 * values. A scan is filtered down to devices with logic channels, and the other functions then
 * read one such device's rates, settable keys, description and connection. They keep no state of
 * their own. What they do manage is ownership: lists, arrays and variants handed out by the
 * library are released here once their contents are copied or tested.
 */
#include "platform/sigrok/sr_discovery.h"

#include "platform/sigrok/device_trouble.h"
#include "platform/sigrok/sr_library.h"

namespace jex::sigrok {
namespace {

std::vector<std::uint64_t> uint64_array(GVariant* array) {
    gsize n = 0;
    const auto* values = static_cast<const std::uint64_t*>(g_variant_get_fixed_array(array, &n, sizeof(std::uint64_t)));
    return std::vector<std::uint64_t>(values, values + n);
}

} // namespace

// An empty result covers both a scan without devices and one whose devices have no logic channels.
std::vector<sr_dev_inst*> find_logic_analyzers(sr_dev_driver* driver, GSList* scan_options) {
    std::vector<sr_dev_inst*> found;
    GSList* devices = sr_driver_scan(driver, scan_options);
    for (GSList* d = devices; d; d = d->next) {
        auto* device = static_cast<sr_dev_inst*>(d->data);
        if (logic_channel_count(device) > 0) found.push_back(device);
    }
    // Frees the list cells only. The device instances stay with the driver, and the returned
    // pointers hold until it is cleared with sr_dev_clear.
    g_slist_free(devices);
    return found;
}

// Reads the kept log, so it has to run before the next forget_messages, and messages from before
// the scan should have been forgotten first.
std::string nothing_found_reason(const std::string& driver) {
    return nothing_found_line(driver, trouble_in(recent_messages()));
}

bool scan_takes(sr_dev_driver* driver, std::uint32_t key) {
    GArray* keys = sr_driver_scan_options_list(driver);
    if (!keys) return false;
    bool found = false;
    for (guint i = 0; i < keys->len && !found; ++i) found = g_array_index(keys, std::uint32_t, i) == key;
    g_array_free(keys, TRUE);
    return found;
}

int logic_channel_count(const sr_dev_inst* device) {
    int count = 0;
    for (GSList* c = sr_dev_inst_channels_get(device); c; c = c->next)
        if (static_cast<const sr_channel*>(c->data)->type == SR_CHANNEL_LOGIC) ++count;
    return count;
}

// Drivers answer in one of two forms: a list of separate rates, or a low, high and step triple.
// Steps of (10, 100, 5) give low 10, high 100 and step 5 with `rates` left empty. Without a usable
// answer the list comes back as constructed.
RateList sample_rates(sr_dev_driver* driver, const sr_dev_inst* device) {
    RateList list;
    GVariant* answer = nullptr;
    if (sr_config_list(driver, device, nullptr, SR_CONF_SAMPLERATE, &answer) != SR_OK || !answer) return list;
    if (GVariant* rates = g_variant_lookup_value(answer, "samplerates", G_VARIANT_TYPE("at"))) {
        list.rates = uint64_array(rates);
        g_variant_unref(rates);
    } else if (GVariant* steps = g_variant_lookup_value(answer, "samplerate-steps", G_VARIANT_TYPE("at"))) {
        const std::vector<std::uint64_t> range = uint64_array(steps);
        if (range.size() == 3) {
            list.low = range[0];
            list.high = range[1];
            list.step = range[2];
        }
        g_variant_unref(steps);
    }
    g_variant_unref(answer);
    return list;
}

// The capabilities are a bit mask that can also hold get and list bits, so only the set bit is
// tested.
bool can_set(const sr_dev_inst* device, std::uint32_t key) {
    return (sr_dev_config_capabilities_list(device, nullptr, static_cast<int>(key)) & SR_CONF_SET) != 0;
}

std::string describe_device(const sr_dev_inst* device) {
    std::string text;
    for (const char* part : {sr_dev_inst_vendor_get(device), sr_dev_inst_model_get(device), sr_dev_inst_version_get(device)}) {
        // Skipping absent parts before the separator is added keeps stray spaces out: "A", "" and
        // "2" give "A 2".
        if (!part || !*part) continue;
        if (!text.empty()) text += ' ';
        text += part;
    }
    return text;
}

std::string driver_argument_of(sr_dev_driver* driver, const sr_dev_inst* device) {
    std::string argument = driver->name;
    const char* connection = sr_dev_inst_connid_get(device);
    if (connection && *connection && scan_takes(driver, SR_CONF_CONN)) argument += std::string(":conn=") + connection;
    return argument;
}

} // namespace jex::sigrok
