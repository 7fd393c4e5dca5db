#pragma once
// The console operations both programs use: the 80x25 text screen and the BIOS keyboard.
#include <cstddef>
#include <cstdint>

#include "console/key_codes.h"

namespace jex {

void clear_screen();
void move_cursor(int column, int row); // 1-based, column first; off the screen: unmoved
void print_formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
KeyCode read_key();                    // blocks; removes the key
bool key_waiting();                    // never blocks; removes nothing
bool typeahead();                      // keys typed ahead wait: drawing the next replaces may wait
int read_char();                       // blocks, no echo; an extended key gives 0, then its scan code
// One whole keystroke, extended keys included: its character, 0 for a key without one. What
// single-key prompts read, so no scan code is ever left over for the next prompt.
int read_keystroke_char();
// The wait after a message: one whole keystroke, discarded.
void wait_for_any_key();
void put_char(char c);

// Echoed, editable line input. Leading white space and empty lines are skipped; the rest of the
// line after the converted field is discarded.
// "%s": one word of at most size - 1 characters (longer words are cut), terminated.
void read_input_word(char* destination, std::size_t size);
// A file name: one word like "%s", every byte kept as typed (characters beyond ASCII included).
// Esc on an empty line gives up; a word longer than size - 1 bytes is refused, never cut.
enum class NameInput : std::uint8_t { entered, cancelled, too_long };
NameInput read_input_name(char* destination, std::size_t size);
// "%x": a hexadecimal number (optional 0x); when the line does not start with one, the
// destination keeps its value.
void read_input_hex(std::uint16_t& destination);

// Pushes pending output to the terminal; for loops that poll the board without reading keys.
void flush_console();

} // namespace jex
