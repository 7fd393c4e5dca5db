#include "board/board_config.h"

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/console.h"

namespace jex {

BoardConfig board_config{};
BoardPorts board_ports{};

namespace {

// Each conversion behaves like its scanf counterpart ("%x", "%d", "%f"): leading white space is
// skipped, the number ends at the first character that cannot belong to it, the rest is ignored.
// A line without a number leaves the field as it was.
void convert_hex(const char* line, std::uint16_t& field) {
    char* end = nullptr;
    unsigned long value = std::strtoul(line, &end, 16);
    if (end != line) field = static_cast<std::uint16_t>(value);
}

void convert_decimal(const char* line, std::int16_t& field) {
    char* end = nullptr;
    long value = std::strtol(line, &end, 10);
    if (end != line) field = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned long>(value)));
}

void convert_float(const char* line, float& field) {
    char* end = nullptr;
    float value = std::strtof(line, &end);
    if (end != line) field = value;
}

void set_defaults() {
    board_config.port_base = config_defaults::port_base;
    board_config.port_spacing = config_defaults::port_spacing;
    board_config.oscillator_mhz = config_defaults::oscillator_mhz;
    board_config.channel_count = config_defaults::channel_count;
}

void derive_ports() { board_ports = port_map(board_config.port_base, board_config.port_spacing); }

// The file as a stream, or nullptr when it is not a readable regular file: a pipe or a terminal
// would stop the start-up, a directory reads as empty. Opened without waiting for a writer.
std::FILE* open_config_file() {
    int fd = ::open(kConfigFileName, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    std::FILE* file = nullptr;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) file = ::fdopen(fd, "r");
    if (!file) ::close(fd);
    return file;
}

// Whether read_config_ahead has read the file for the next read_config, and how that went.
enum class ReadAhead : std::uint8_t { none, opened, not_opened };
ReadAhead read_ahead = ReadAhead::none;

// The file's values, or the defaults when it cannot be opened (false).
bool load_config_file() {
    std::FILE* file = open_config_file();
    if (!file) {
        set_defaults();
        derive_ports();
        return false;
    }
    // Lines of at most 127 characters, the newline included: a longer line's remainder counts
    // as the next line.
    char buffers[4][128];
    const char* lines[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int i = 0; i < 4; ++i) {
        if (!std::fgets(buffers[i], sizeof buffers[i], file)) break;
        lines[i] = buffers[i];
    }
    std::fclose(file);
    apply_config_lines(lines);
    return true;
}

} // namespace

BoardPorts port_map(std::uint16_t base, std::int16_t spacing) {
    BoardPorts ports{};
    ports.port_a = base;
    ports.port_b = static_cast<std::uint16_t>(ports.port_a + spacing);
    ports.port_c = static_cast<std::uint16_t>(ports.port_b + spacing);
    ports.port_cntrl = static_cast<std::uint16_t>(ports.port_c + spacing);
    return ports;
}

void apply_config_lines(const char* const lines[4]) {
    set_defaults();
    if (lines[0]) convert_hex(lines[0], board_config.port_base);
    if (lines[1]) convert_decimal(lines[1], board_config.port_spacing);
    if (lines[2]) convert_float(lines[2], board_config.oscillator_mhz);
    if (lines[3]) convert_decimal(lines[3], board_config.channel_count);
    derive_ports();
}

void read_config_ahead() { read_ahead = load_config_file() ? ReadAhead::opened : ReadAhead::not_opened; }

bool read_config_quietly() {
    const ReadAhead ahead = read_ahead;
    read_ahead = ReadAhead::none;
    return ahead == ReadAhead::none ? load_config_file() : ahead == ReadAhead::opened;
}

void read_config() {
    if (read_config_quietly()) return;
    clear_screen();
    print_formatted("CAN NOT OPEN CONFIG FILE - USING DEFAULTS - PRESS ANY KEY\n");
    wait_for_any_key();
}

} // namespace jex
