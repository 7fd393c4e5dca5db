#include "jexcap/capture/capture_source.h"

#include <cmath>
#include <cstdio>

#include "analyzer/acquire/board_source.h"
#include "analyzer/acquire/source_setup.h"
#include "analyzer/analyzer_state.h"
#include "board/board_config.h"
#include "jexcap/capture/capture_board.h"
#include "jexcap/cli.h"
#include "jexcap/messages.h"
#include "platform/sigrok/clock_map.h"
#include "platform/sigrok/sigrok.h"

namespace jexcap {
namespace {

constexpr double kRateRounding = 1e-9; // a rate within this share of the one asked counts as it

int failure(int status, const std::string& message) {
    report("capture: " + message);
    return status;
}

std::string rate_text(double hz) { return jex::sigrok::rate_text(static_cast<std::uint64_t>(std::llround(hz))); }

// A clock that is not the one asked for is worth a line: the files carry the rate really set.
void note_rate(const ClockChoice& choice, double set_hz) {
    if (choice.rate_hz == 0.0 || std::fabs(set_hz - choice.rate_hz) <= choice.rate_hz * kRateRounding) return;
    report("capture: " + rate_text(choice.rate_hz) + " asked, " + rate_text(set_hz) + " set (the nearest at or below)");
}

int channels_written(int recorded) { return recorded > 8 ? 16 : 8; }

int open_board(const CaptureOptions& o, CaptureSource& s) {
    std::string error;
    if (!board_clock_code(o.clock, jex::board_config.oscillator_mhz, s.clock_code, error)) return capture_usage(error);
    if (!attach_capture_board(error)) return failure(kExitBadInput, error);
    s.source = &jex::analyzer::board_source();
    s.oscillator_mhz = jex::board_config.oscillator_mhz;
    s.channels = jex::board_config.channel_count;
    if (s.clock_code != 1) note_rate(o.clock, s.oscillator_mhz * 1e6 / jex::analyzer::clock_divisor(s.clock_code));
    return -1;
}

// A rate asked for on a device is its fastest clock (oscillator / 2), so the device's own rate
// nearest at or below it is set; a code gives what the clock menu gives.
int open_device(const CaptureOptions& o, CaptureSource& s) {
    const bool by_rate = o.clock.rate_hz > 0.0;
    const float oscillator = by_rate ? static_cast<float>(2.0 * o.clock.rate_hz / 1e6) : jex::board_config.oscillator_mhz;
    s.device = jex::sigrok::device_source(o.driver, oscillator, jex::board_config.channel_count);
    std::string reason;
    if (!s.device->connect(reason)) return failure(kExitBadInput, reason);
    s.source = s.device.get();
    s.clock_code = by_rate ? 7 : o.clock.code;
    s.channels = s.device->channel_count() > 0 ? s.device->channel_count() : jex::board_config.channel_count;
    if (s.clock_code == 1) {
        if (!s.device->has_external_clock())
            return capture_usage("the external clock (--clock 1): " + s.device->name() + " has none");
        s.oscillator_mhz = jex::board_config.oscillator_mhz;
        return -1;
    }
    const double set_hz = s.device->internal_clock_hz(s.clock_code);
    if (by_rate && set_hz > o.clock.rate_hz * (1.0 + kRateRounding)) {
        const std::string asked = "--clock " + rate_text(o.clock.rate_hz);
        return capture_usage(asked + ": the slowest rate of " + s.device->name() + " is " + rate_text(set_hz));
    }
    s.oscillator_mhz = jex::analyzer::oscillator_for_rate(*s.device, s.clock_code);
    note_rate(o.clock, set_hz);
    return -1;
}

// The analyzer tells this with a key to go on; a capture says it and goes on.
void note_defaults() {
    char text[160];
    std::snprintf(text, sizeof text, "capture: no readable %s in this folder: the defaults are used (%g MHz, %d channels, ports at %X)",
                  jex::kConfigFileName, static_cast<double>(jex::config_defaults::oscillator_mhz), jex::config_defaults::channel_count,
                  jex::config_defaults::port_base);
    report(text);
}

} // namespace

bool board_clock_code(const ClockChoice& choice, float oscillator_mhz, std::int16_t& code, std::string& error) {
    if (choice.rate_hz == 0.0) {
        code = choice.code;
        return true;
    }
    for (std::int16_t c = 7; c >= 3; --c) {
        const double hz = oscillator_mhz * 1e6 / jex::analyzer::clock_divisor(c);
        if (hz <= choice.rate_hz * (1.0 + kRateRounding)) {
            code = c;
            return true;
        }
    }
    error = "--clock " + rate_text(choice.rate_hz) + ": the board's slowest clock is " + rate_text(oscillator_mhz * 1e6 / 32.0) +
            " (the oscillator of JEXLOGIC.CFG / 32)";
    return false;
}

int open_capture_source(const CaptureOptions& o, CaptureSource& s) {
    if (!read_capture_config()) note_defaults();
    const int status = o.driver.empty() ? open_board(o, s) : open_device(o, s);
    s.channels = o.channels ? o.channels : channels_written(s.channels);
    return status;
}

} // namespace jexcap
