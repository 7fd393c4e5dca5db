#include "tests/diagnostics/capture_check.h"

#include <array>
#include <map>
#include <vector>

#include "analyzer/acquire/acquisition.h"
#include "analyzer/analyzer_state.h"
#include "board/board_config.h"
#include "board/registers.h"
#include "console/key_codes.h"

namespace jex::testing {
namespace {

struct Setting {
    std::uint16_t pattern, mask;
    std::int16_t code;
};
// Every bit don't care at oscillator / 2; channels 0-3 all high at oscillator / 32; the
// external clock.
constexpr std::array<Setting, 3> kSettings = {{{0x00, 0xFF, 7}, {0x0F, 0xF0, 3}, {0x00, 0xFF, 1}}};

// A board that never stops is given up on after this many status reads, as a user gives up
// with Esc; the slowest healthy capture takes under a thousand.
constexpr int kPatientPolls = 5000;

using Capture = std::vector<std::uint16_t>;  // first and last valid index, then the valid samples

Capture capture_once(const Setting& setting, screen::ScriptBackend& console) {
    if (console.keys_left() == 0) console.push_key(key::Esc);
    console.key_waiting_delay = kPatientPolls;
    analyzer::acquire(setting.pattern, setting.mask, setting.code);
    console.key_waiting_delay = 0;
    const std::uint16_t fitted = board_config.channel_count == 8 ? 0x00FF : 0xFFFF;
    const analyzer::AnalyzerState& s = analyzer::state;
    Capture c = {static_cast<std::uint16_t>(s.first_valid), static_cast<std::uint16_t>(s.last_valid)};
    for (int i = s.first_valid; i <= s.last_valid && i >= 0 && i < analyzer::kSampleCount; ++i)
        c.push_back(static_cast<std::uint16_t>(s.samples[static_cast<std::size_t>(i)] & fitted));
    return c;
}

std::vector<Capture> captures_with(const simboard::Fault& fault, screen::ScriptBackend& console) {
    simboard::SimBoard board(board_config, board_ports);
    if (!board.inject(fault)) return {};
    ports::install_bus(&board);
    analyzer::set_start_values();
    set_trigger_duration_source(&analyzer::state.trigger_clocks);
    board_init();
    std::vector<Capture> captures;
    for (const Setting& setting : kSettings) captures.push_back(capture_once(setting, console));
    while (console.keys_left() > 0) console.read_key();  // the Esc no capture needed
    ports::install_bus(nullptr);
    return captures;
}

} // namespace

bool capture_shows(const simboard::Fault& fault, screen::ScriptBackend& console) {
    // The healthy board's captures, once per port map and channel count.
    static std::map<std::pair<int, int>, std::vector<Capture>> healthy;
    const std::pair<int, int> key = {board_ports.port_a, board_config.channel_count};
    if (healthy.find(key) == healthy.end()) healthy[key] = captures_with({}, console);
    const std::vector<Capture> faulty = captures_with(fault, console);
    return !faulty.empty() && faulty != healthy[key];
}

} // namespace jex::testing
