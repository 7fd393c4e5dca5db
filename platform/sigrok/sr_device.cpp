#include "platform/sigrok/sr_device.h"

#include <algorithm>
#include <array>

#include "platform/sigrok/device_trouble.h"
#include "platform/sigrok/sr_discovery.h"
#include "platform/sigrok/sr_library.h"
#include "platform/sigrok/sr_options.h"

namespace jex::sigrok {
namespace {

// How long a session may take to wind down once asked to stop.
constexpr int kStopMs = 3000;
constexpr std::size_t kWordsPerPass = 4096;
// A wait that is still taking in samples after this long has a device sending faster than the
// samples are taken in (the demo driver generates them on this thread): it ends the recording
// rather than fall further behind and never see Esc.
constexpr std::uint64_t kOverrunNs = 1'000'000'000;

// The first line the library logged, for a reason that has no words of its own.
std::string first_message() {
    std::string text = recent_messages();
    text = text.substr(0, text.find('\n'));
    return text.empty() ? std::string() : ": " + text;
}

// Bit n of the library's logic data is channel n; this takes bits 0..15.
template <std::size_t Unit>
void to_words(const std::uint8_t* data, std::size_t n, std::uint16_t mask, std::uint16_t* words) {
    for (std::size_t i = 0; i < n; ++i, data += Unit) {
        std::uint16_t word = data[0];
        if constexpr (Unit > 1) word = static_cast<std::uint16_t>(word | data[1] << 8);
        words[i] = static_cast<std::uint16_t>(word & mask);
    }
}

void to_words(const std::uint8_t* data, std::size_t n, std::size_t unit, std::uint16_t mask, std::uint16_t* words) {
    if (unit == 1) return to_words<1>(data, n, mask, words);
    if (unit == 2) return to_words<2>(data, n, mask, words);
    for (std::size_t i = 0; i < n; ++i, data += unit)
        words[i] = static_cast<std::uint16_t>((data[0] | data[1] << 8) & mask);
}

} // namespace

std::unique_ptr<Device> SrDevice::open(const std::string& text, std::string& reason) {
    DriverOptions options;
    sr_dev_driver* driver = driver_with_options(text, options, reason);
    if (!driver) return nullptr;
    forget_messages();
    const std::vector<sr_dev_inst*> found = find_logic_analyzers(driver, options.scan_options());
    if (found.empty()) {
        reason = nothing_found_reason(driver->name);
        sr_dev_clear(driver);
        return nullptr;
    }
    forget_messages();
    if (sr_dev_open(found.front()) != SR_OK) {
        reason = open_failed_line(driver->name, trouble_in(recent_messages()));
        sr_dev_clear(driver);
        return nullptr;
    }
    std::unique_ptr<SrDevice> device(new SrDevice(driver, found.front()));
    if (!options.apply(device->device_, reason)) return nullptr;
    return device;
}

SrDevice::SrDevice(sr_dev_driver* driver, sr_dev_inst* device)
    : driver_(driver), device_(device), events_(g_main_context_new()) {
    info_.driver = driver->name;
    info_.description = describe_device(device);
    info_.logic_channels = logic_channel_count(device);
    info_.rates = sample_rates(driver, device);
    info_.external_clock = can_set(device, SR_CONF_EXTERNAL_CLOCK);
    // Drivers list continuous recording among their options where the device can do it, some
    // without a flag to set it.
    streams_ = sr_dev_has_option(device, SR_CONF_CONTINUOUS);
    clear_recording(recording_);
    std::string ignored;
    sr_session_new(library_context(ignored), &session_);
    sr_session_dev_add(session_, device_);
    sr_session_datafeed_callback_add(session_, on_packet, this);
    sr_session_stopped_callback_set(session_, on_stopped, this);
}

SrDevice::~SrDevice() {
    if (running_) {
        stop_asked_ = true;
        sr_session_stop(session_);
        finish_session();
    }
    // A session that would not end still belongs to the library: it is left alone.
    if (stuck_) return;
    sr_session_destroy(session_);
    sr_dev_close(device_);
    sr_dev_clear(driver_);
    g_main_context_unref(events_);
}

bool SrDevice::set_clock(const StartRequest& request, std::string& reason) {
    if (info_.external_clock &&
        sr_config_set(device_, nullptr, SR_CONF_EXTERNAL_CLOCK, g_variant_new_boolean(request.external_clock)) != SR_OK) {
        reason = "THE DEVICE DOES NOT SWITCH ITS EXTERNAL CLOCK";
        return false;
    }
    if (request.external_clock) return true;
    if (sr_config_set(device_, nullptr, SR_CONF_SAMPLERATE, g_variant_new_uint64(request.rate_hz)) != SR_OK) {
        reason = "THE DEVICE DOES NOT TAKE THE SAMPLE RATE " + rate_text(request.rate_hz);
        return false;
    }
    return true;
}

// The first `channels` logic channels are recorded; the rest, and any analog channel, are off
// (a device sends less, and faster, without them).
void SrDevice::enable_channels(int channels) {
    for (GSList* c = sr_dev_inst_channels_get(device_); c; c = c->next) {
        auto* channel = static_cast<sr_channel*>(c->data);
        sr_dev_channel_enable(channel, channel->type == SR_CHANNEL_LOGIC && channel->index < channels);
    }
}

bool SrDevice::start(const StartRequest& request, std::string& reason) {
    if (running_) {
        reason = "THE DEVICE IS STILL RECORDING";
        return false;
    }
    if (!set_clock(request, reason)) return false;
    if (can_set(device_, SR_CONF_CONTINUOUS)) sr_config_set(device_, nullptr, SR_CONF_CONTINUOUS, g_variant_new_boolean(TRUE));
    const int channels = std::clamp(request.channels, 1, 16);
    enable_channels(channels);
    channel_mask_ = static_cast<std::uint16_t>((1u << channels) - 1);
    arm_recording(recording_, request.trigger);
    stop_asked_ = failed_ = false;
    failure_.clear();
    times_ = {};
    times_.armed = now_ns();
    forget_messages();
    // The session runs its events in the context it finds as the thread's default at start.
    g_main_context_push_thread_default(events_);
    const int started = sr_session_start(session_);
    g_main_context_pop_thread_default(events_);
    if (started != SR_OK) {
        reason = "CAN NOT START THE DEVICE" + first_message();
        usable_ = false;
        return false;
    }
    running_ = true;
    times_.started = now_ns();
    return true;
}

template <typename Condition>
bool SrDevice::process_events(Condition done, int timeout_ms) {
    bool woken = false;
    GSource* wake = g_timeout_source_new(static_cast<guint>(timeout_ms));
    g_source_set_callback(
        wake, [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &woken, nullptr);
    g_source_attach(wake, events_);
    while (!woken && !done()) g_main_context_iteration(events_, TRUE);
    g_source_destroy(wake);
    g_source_unref(wake);
    return done();
}

SourcePhase SrDevice::wait(int timeout_ms) {
    if (running_) {
        const SourcePhase before = recording_phase(recording_);
        wait_began_ = now_ns();
        process_events([&] { return failed_ || !running_ || recording_phase(recording_) != before; }, timeout_ms);
        wait_began_ = 0;
        if (!running_ && !stop_asked_ && recording_phase(recording_) != SourcePhase::done) {
            failed_ = true;
            usable_ = false;
            // A device that records into a buffer of its own sends it and ends; one that
            // streams ends only when it goes away.
            failure_ = streams_ ? "THE DEVICE STOPPED SENDING (UNPLUGGED?)" : "THE DEVICE ENDED ITS OWN RECORDING TOO SOON";
        }
        if (failed_ && running_) finish_session(); // the device is left idle for the next start
    }
    return failed_ ? SourcePhase::failed : recording_phase(recording_);
}

void SrDevice::finish_session() {
    if (!process_events([&] { return !running_; }, kStopMs)) {
        stuck_ = true;
        usable_ = false;
    }
}

void SrDevice::stop() {
    if (!running_) return;
    recording_.stopped = true; // nothing more is recorded: the capture is what came so far
    stop_asked_ = true;
    sr_session_stop(session_);
    finish_session();
}

void SrDevice::read_back(Capture& capture) {
    if (running_) stop();
    read_back_recording(recording_, capture);
}

void SrDevice::end_session() {
    if (running_) sr_session_stop(session_);
}

void SrDevice::take_logic(const sr_datafeed_logic& logic) {
    if (recording_.stopped || failed_ || logic.unitsize == 0) return;
    const std::uint64_t now = now_ns();
    if (times_.first_data == 0) times_.first_data = now;
    if (wait_began_ != 0 && now - wait_began_ > kOverrunNs) {
        failed_ = true;
        failure_ = "THE DEVICE SENDS TOO FAST - CHOOSE A SLOWER CLOCK";
        stop_asked_ = true;
        sr_session_stop(session_);
        return;
    }
    const auto* data = static_cast<const std::uint8_t*>(logic.data);
    std::size_t left = logic.length / logic.unitsize;
    std::array<std::uint16_t, kWordsPerPass> words;
    while (left > 0 && !recording_.stopped) {
        const std::size_t n = std::min(left, kWordsPerPass);
        to_words(data, n, logic.unitsize, channel_mask_, words.data());
        record_samples(recording_, words.data(), n);
        data += n * logic.unitsize;
        left -= n;
    }
    if (recording_.stopped && !stop_asked_) {
        times_.complete = now_ns();
        stop_asked_ = true;
        sr_session_stop(session_);
    }
}

void SrDevice::on_packet(const sr_dev_inst* device, const sr_datafeed_packet* packet, void* self) {
    (void)device;
    if (packet->type == SR_DF_LOGIC) static_cast<SrDevice*>(self)->take_logic(*static_cast<const sr_datafeed_logic*>(packet->payload));
}

void SrDevice::on_stopped(void* self) { static_cast<SrDevice*>(self)->running_ = false; }

} // namespace jex::sigrok
