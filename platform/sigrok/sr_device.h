#pragma once
// A device of the device library as the module's Device: found by its driver's scan, opened,
// and run in a session of the library whose events this object processes itself (in wait(), on
// the caller's thread), so no thread of ours touches the library. Each logic packet goes
// through the board's recording rule; the recording asks the session to stop once it is
// complete.
#include <memory>
#include <string>

#include <libsigrok/libsigrok.h>

#include "board/stream_recording.h"
#include "platform/sigrok/device_module.h"

namespace jex::sigrok {

class SrDevice final : public Device {
public:
    static std::unique_ptr<Device> open(const std::string& argument, std::string& reason);
    ~SrDevice() override;
    SrDevice(const SrDevice&) = delete;
    SrDevice& operator=(const SrDevice&) = delete;

    const DeviceInfo& info() const override { return info_; }
    bool start(const StartRequest& request, std::string& reason) override;
    SourcePhase wait(int timeout_ms) override;
    void stop() override;
    void read_back(Capture& capture) override;
    std::string failure() const override { return failure_; }
    bool usable() const override { return usable_; }
    RecordingTimes times() const override { return times_; }
    void end_session() override;

private:
    SrDevice(sr_dev_driver* driver, sr_dev_inst* device);
    bool set_clock(const StartRequest& request, std::string& reason);
    void enable_channels(int channels);
    // Processes the session's events until `done` holds or timeout_ms pass; returns `done`.
    template <typename Condition>
    bool process_events(Condition done, int timeout_ms);
    void finish_session(); // after a stop was asked: until the library says the session ended
    void take_logic(const sr_datafeed_logic& logic);
    static void on_packet(const sr_dev_inst* device, const sr_datafeed_packet* packet, void* self);
    static void on_stopped(void* self);

    sr_dev_driver* driver_;
    sr_dev_inst* device_;
    sr_session* session_ = nullptr;
    GMainContext* events_;
    DeviceInfo info_;
    StreamRecording recording_{};
    std::uint16_t channel_mask_ = 0xFFFF;
    bool streams_ = false;    // the device records continuously (else into a buffer of its own)
    bool running_ = false;    // a session run is under way, from start to the stopped callback
    bool stop_asked_ = false; // this side asked the session to stop (complete, cancelled)
    bool stuck_ = false;      // the session did not end when asked
    bool failed_ = false;
    std::uint64_t wait_began_ = 0; // while a wait processes events: when it began
    bool usable_ = true;
    std::string failure_;
    RecordingTimes times_;
};

} // namespace jex::sigrok
