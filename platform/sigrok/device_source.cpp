// The device source on the program's side: it opens the device module on first use, keeps the
// device it found, maps the clock menu's codes to the device's rates, and hands the recording
// to the module's device.
#include <algorithm>

#include "platform/modules/module_loader.h"
#include "platform/sigrok/clock_map.h"
#include "platform/sigrok/device_module.h"
#include "platform/sigrok/sigrok.h"

namespace jex::sigrok {
namespace {

constexpr const char* kNotBuiltIn = "DEVICE SUPPORT NOT BUILT IN";
// Upper limit on the time one poll() spends in the device's wait.
constexpr int kPollMs = 10;
constexpr std::int16_t kExternalClock = 1;

// Both connecting and scanning come through here, so the module's name, symbol and expected
// version stand in one place. Null means it could not be had.
const DeviceModule* device_module(std::string& reason) {
    return modules::module_table<DeviceModule>("jexlogic_sigrok", "jexlogic_sigrok_module", false, kDeviceModuleVersion,
                                               reason);
}

// Owns at most one open device, which connect() creates and replaces. Until then the queries
// answer with fallbacks: no internal rate, no external clock, up to 16 channels, and a name cut
// from the argument.
class DeviceSource final : public SampleSource {
public:
    DeviceSource(std::string argument, float oscillator_mhz, int channel_count)
        : argument_(std::move(argument)), oscillator_mhz_(oscillator_mhz), configured_channels_(channel_count) {}

    bool connect(std::string& reason) override {
        // A device that still works is kept across recordings; one that failed is released before
        // the module is asked to open it again, so the two never exist side by side.
        if (device_ && device_->usable()) return true;
        device_.reset();
        std::string why;
        const DeviceModule* module = device_module(why);
        if (!module) {
            // The loader's own explanation in why is dropped for this fixed text. A failing open()
            // below reports through reason itself.
            reason = kNotBuiltIn;
            return false;
        }
        device_ = module->open(argument_, reason);
        return device_ != nullptr;
    }

    bool arm(const ArmRequest& request, std::string& reason) override {
        // Has to come first: the channel count, the external clock and the rates below are all
        // read from the connected device.
        if (!connect(reason)) return false;
        StartRequest start;
        start.trigger = request;
        start.channels = channel_count();
        if (request.clock_code == kExternalClock) {
            if (!has_external_clock()) {
                reason = "THIS DEVICE HAS NO EXTERNAL CLOCK";
                return false;
            }
            start.external_clock = true;
        } else {
            // Code 5 with a 48 MHz oscillator asks for 6 MHz; a device offering 4 and 8 MHz
            // records at 4. The result is 0 for codes outside 3 to 7 or a device without rates,
            // and arming is then refused.
            start.rate_hz = static_cast<std::uint64_t>(internal_clock_hz(request.clock_code));
            if (start.rate_hz == 0) {
                reason = "NO SAMPLE RATE OF THE DEVICE FITS THIS CLOCK";
                return false;
            }
        }
        return device_->start(start, reason);
    }

    // Without a device this reports failure at once, so a caller that polls before connecting does
    // not wait for ever.
    SourcePhase poll() override { return device_ ? device_->wait(kPollMs) : SourcePhase::failed; }
    void cancel() override {
        if (device_) device_->stop();
    }
    void take(Capture& capture) override {
        if (device_) device_->read_back(capture);
    }
    std::string failure() const override { return device_ ? device_->failure() : std::string("NO DEVICE"); }

    // Gives the rate the device would really use, not the ideal divided oscillator; arm() takes
    // its rate from here, so the two agree.
    double internal_clock_hz(std::int16_t code) const override {
        if (!device_) return 0.0;
        return static_cast<double>(rate_at_or_below(device_->info().rates, internal_clock_target_hz(code, oscillator_mhz_)));
    }
    bool has_external_clock() const override { return device_ && device_->info().external_clock; }
    int channel_count() const override {
        const int fitted = device_ ? device_->info().logic_channels : 16;
        // The smaller of the configured and the fitted channels, held to 1 to 16: 16 configured on
        // an 8-channel device gives 8, and a device reporting 0 still gives 1.
        return std::clamp(std::min(configured_channels_, fitted), 1, 16);
    }
    // Before connecting, "demo:conn=x" is shown as "demo"; with no colon the whole argument is
    // used.
    std::string name() const override { return device_ ? device_->info().driver : argument_.substr(0, argument_.find(':')); }

    // The source keeps ownership; the pointer is good only until connect() replaces the device.
    Device* device() { return device_.get(); }

private:
    std::string argument_;
    float oscillator_mhz_;
    int configured_channels_;
    std::unique_ptr<Device> device_;
};

} // namespace

std::unique_ptr<SampleSource> device_source(const std::string& argument, float oscillator_mhz, int channel_count) {
    return std::make_unique<DeviceSource>(argument, oscillator_mhz, channel_count);
}

// Goes straight to the module, so scanning needs no DeviceSource and leaves an open device alone.
bool scan_devices(const std::string& argument, std::vector<std::string>& lines, std::string& reason) {
    std::string why;
    const DeviceModule* module = device_module(why);
    if (!module) {
        reason = kNotBuiltIn;
        return false;
    }
    return module->scan(argument, lines, reason);
}

// Finds out by asking for the module itself, so the answer also covers one that is present but
// cannot be used.
bool device_support_built_in() {
    std::string reason;
    return device_module(reason) != nullptr;
}

// A source of another kind, or one with no device yet, gives default times instead of an error.
RecordingTimes last_recording_times(SampleSource& source) {
    if (auto* device_source = dynamic_cast<DeviceSource*>(&source); device_source && device_source->device())
        return device_source->device()->times();
    return {};
}

// Does nothing for other kinds of source or before a device is open.
void end_session_underneath(SampleSource& source) {
    if (auto* device_source = dynamic_cast<DeviceSource*>(&source); device_source && device_source->device())
        device_source->device()->end_session();
}

} // namespace jex::sigrok
