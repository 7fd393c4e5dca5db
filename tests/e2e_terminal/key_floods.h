#pragma once
// Floods of keys for the analyzer's screens: each key as its BIOS word and as the bytes xterm
// sends for it (application cursor and keypad modes, which the programs turn on), and the end
// state the same keys reach when the program takes them one by one on the script console.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "analyzer/analyzer_state.h"
#include "analyzer/main_menu.h"
#include "console/key_codes.h"
#include "platform/graphics/surface.h"
#include "platform/screen/script_backend.h"
#include "tests/support/fixtures.h"

namespace jex::e2e {

struct TypedKey {
    KeyCode key;
    const char* bytes;
};

inline TypedKey typed(char c) {
    static char text[128][2];
    text[static_cast<unsigned char>(c)][0] = c;
    return {key::from_char(c), text[static_cast<unsigned char>(c)]};
}

// Keys that keep each screen where it is (no prompt, no other screen), each acting on it.
inline std::vector<TypedKey> menu_keys() {
    return {typed('a'), typed('q'), typed('7'), typed(' '), {key::F2, "\033OQ"}, {key::Enter, "\r"}};
}
inline std::vector<TypedKey> listing_keys() {
    return {{key::PgDn, "\033[6~"}, {key::PgUp, "\033[5~"}, {key::Home, "\033OH"}, {key::End, "\033OF"},
            {key::Center, "\033OE"}, {key::Up, "\033OA"},   {key::Left, "\033OD"}, typed('a'), typed('x')};
}
inline std::vector<TypedKey> timing_keys() {
    return {{key::Right, "\033OC"}, {key::Right, "\033OC"}, {key::Left, "\033OD"}, {key::PgDn, "\033[6~"},
            {key::PgUp, "\033[5~"}, {key::Up, "\033OA"},    {key::Down, "\033OB"}, {key::Center, "\033OE"},
            typed('['),             typed(']'),             typed('M'),            typed('+'),
            typed('-'),             typed('a')};
}

struct KeyFlood {
    std::vector<KeyCode> keys;
    std::string bytes;
};

// Keys drawn from the alphabet (a fixed seed) until the bytes reach `size`.
inline KeyFlood make_flood(const std::vector<TypedKey>& alphabet, std::size_t size, unsigned seed) {
    KeyFlood flood;
    std::mt19937 random(seed);
    while (flood.bytes.size() < size) {
        const TypedKey& k = alphabet[random() % alphabet.size()];
        flood.keys.push_back(k.key);
        flood.bytes += k.bytes;
    }
    return flood;
}

// What the screen shows once the analyzer, started afresh (default configuration, start-up
// state), has taken these keys one at a time from its main menu: the text screen, or in
// graphics mode the surface's texts above the traces (title and readouts), one per line.
inline std::string end_state_key_by_key(const std::vector<KeyCode>& keys) {
    screen::ScriptBackend console;
    screen::install_console(&console);
    testing::use_default_config();
    analyzer::set_start_values();
    analyzer::update_sample_period();
    for (KeyCode k : keys) console.push_key(k);
    std::string state;
    console.on_read = [&](const screen::ScriptBackend& b) {
        if (b.keys_left() > 0) return;
        if (!b.in_graphics()) {
            state = b.text();
            return;
        }
        for (const auto& t : b.surface()->texts())
            if (t.y < b.surface()->layout().first_top) state += t.text + "\n";
    };
    try {
        analyzer::main_menu();
    } catch (const screen::KeysExhausted&) {
    }
    screen::install_console(nullptr);
    return state;
}

} // namespace jex::e2e
