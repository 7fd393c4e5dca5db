#pragma once
// Terminal keys to BIOS keystroke words. The mapping is a pure function of the number getch()
// returns (a byte 0..255 or an ncurses KEY_* code), so it can be tested without a terminal.
#include <cstdint>

#include "console/key_codes.h"

namespace jex::terminal {

// The BIOS word for a getch() result, or 0 when the key has no BIOS equivalent (F11, F12,
// bytes of UTF-8 sequences, control characters, unknown key codes): such keys are dropped.
KeyCode map_key(int code);

// Escape sequences that some terminfo entries lack, bound to the KEY_* code they mean.
struct ExtraKey {
    const char* sequence;
    int code;
};
// The table define_key() is given at start-up; ends with {nullptr, 0}.
const ExtraKey* extra_keys();
// Keypad sequences bound to the character they type; they replace a binding terminfo may have.
const ExtraKey* keypad_characters();

} // namespace jex::terminal
