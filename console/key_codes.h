#pragma once
// BIOS keystroke words: scan code in the high byte, character in the low byte.
#include <array>
#include <cstdint>

namespace jex {

using KeyCode = std::uint16_t;

namespace key {
constexpr KeyCode F1 = 0x3B00, F2 = 0x3C00, F3 = 0x3D00, F4 = 0x3E00, F5 = 0x3F00;
constexpr KeyCode F6 = 0x4000, F7 = 0x4100, F8 = 0x4200, F9 = 0x4300, F10 = 0x4400;
constexpr KeyCode shift_F1 = 0x5400, ctrl_F1 = 0x5E00, alt_F1 = 0x6800; // F2..F10 follow, 0x100 apart
constexpr KeyCode Home = 0x4700, Up = 0x4800, PgUp = 0x4900, Left = 0x4B00, Center = 0x4C00;
constexpr KeyCode Right = 0x4D00, End = 0x4F00, Down = 0x5000, PgDn = 0x5100, Ins = 0x5200, Del = 0x5300;
constexpr KeyCode Esc = 0x011B, Enter = 0x1C0D, Backspace = 0x0E08, Tab = 0x0F09;

constexpr KeyCode function(int n) { return static_cast<KeyCode>(F1 + ((n - 1) << 8)); } // F1..F10
constexpr KeyCode shift_function(int n) { return static_cast<KeyCode>(shift_F1 + ((n - 1) << 8)); }
constexpr KeyCode ctrl_function(int n) { return static_cast<KeyCode>(ctrl_F1 + ((n - 1) << 8)); }
constexpr KeyCode alt_function(int n) { return static_cast<KeyCode>(alt_F1 + ((n - 1) << 8)); }

constexpr std::uint8_t scan(KeyCode k) { return static_cast<std::uint8_t>(k >> 8); }
constexpr std::uint8_t character(KeyCode k) { return static_cast<std::uint8_t>(k & 0xFF); }
// Letters compared without case: bit 5 cleared.
constexpr std::uint8_t upper(KeyCode k) { return static_cast<std::uint8_t>(k & 0xDF); }

// US-layout scan codes of the printable ASCII characters 0x20..0x7E.
constexpr std::array<std::uint8_t, 95> kAsciiScan = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35, //  !"#$%&'()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,                                     // 0-9
    0x27, 0x27, 0x33, 0x0D, 0x34, 0x35, 0x03,                                                       // :;<=>?@
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,                   // A-M
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,                   // N-Z
    0x1A, 0x2B, 0x1B, 0x07, 0x0C, 0x29,                                                             // [\]^_`
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,                   // a-m
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,                   // n-z
    0x1A, 0x2B, 0x1B, 0x29,                                                                         // {|}~
};

// The BIOS word of a printable ASCII character, or of '\r'/'\n' (Enter), '\b', '\t', Esc; else 0.
constexpr KeyCode from_char(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u <= 0x7E) return static_cast<KeyCode>((kAsciiScan[u - 0x20] << 8) | u);
    switch (u) {
    case '\r':
    case '\n': return Enter;
    case '\b': return Backspace;
    case '\t': return Tab;
    case 0x1B: return Esc;
    default: return 0;
    }
}
} // namespace key

} // namespace jex
