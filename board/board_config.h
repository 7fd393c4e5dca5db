#pragma once
// JEXLOGIC.CFG and the port map derived from it.
#include <cstdint>

namespace jex {

struct BoardConfig {
    std::uint16_t port_base;
    std::int16_t port_spacing;
    float oscillator_mhz;
    std::int16_t channel_count;
};

struct BoardPorts {
    std::uint16_t port_a;
    std::uint16_t port_b;
    std::uint16_t port_c;
    std::uint16_t port_cntrl;
};

extern BoardConfig board_config;
extern BoardPorts board_ports;

namespace config_defaults {
constexpr std::uint16_t port_base = 0x390;
constexpr std::int16_t port_spacing = 1;
constexpr float oscillator_mhz = 40.0f;
constexpr std::int16_t channel_count = 16;
} // namespace config_defaults

constexpr const char* kConfigFileName = "JEXLOGIC.CFG";

// Reads JEXLOGIC.CFG from the current directory into board_config and board_ports. A file that
// is missing or not a readable regular file (a directory, a pipe) gives the notice, one
// keystroke and the defaults; a line that is missing or does not
// convert leaves its field at the default.
void read_config();
// The same without a word on the screen (for a program without one: a capture from the command
// line); false when the file could not be opened and the defaults are in force. After
// read_config_ahead it only tells how that read went.
bool read_config_quietly();

// Reads JEXLOGIC.CFG now, without a word on the screen, for a start-up that must know the ports
// before the terminal is set up. The next read_config then reads nothing: it only shows the
// notice (and takes its key) when the file could not be opened.
void read_config_ahead();

// The four port addresses of a base and spacing: plain 16-bit sums, each from the one before.
BoardPorts port_map(std::uint16_t base, std::int16_t spacing);

// The four text lines of a configuration, one by one; the same conversions as read_config.
// Exposed for the fuzz target and tests.
void apply_config_lines(const char* const lines[4]);

} // namespace jex
