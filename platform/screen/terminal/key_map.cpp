#include "platform/screen/terminal/key_map.h"

#include <array>

#include <curses.h>

namespace jex::terminal {
namespace {

constexpr KeyCode kShiftTab = 0x0F00;

struct KeyEntry {
    int code;
    KeyCode key;
};

// Navigation keys, with the keypad corner keys (A1 .. C3) as the keys they sit on.
constexpr std::array<KeyEntry, 24> kNamedKeys = {{
    {KEY_HOME, key::Home},   {KEY_A1, key::Home},     {KEY_UP, key::Up},
    {KEY_PPAGE, key::PgUp},  {KEY_A3, key::PgUp},     {KEY_LEFT, key::Left},
    {KEY_B2, key::Center},   {KEY_BEG, key::Center},  {KEY_RIGHT, key::Right},
    {KEY_END, key::End},     {KEY_C1, key::End},      {KEY_DOWN, key::Down},
    {KEY_NPAGE, key::PgDn},  {KEY_C3, key::PgDn},     {KEY_IC, key::Ins},
    {KEY_DC, key::Del},      {KEY_ENTER, key::Enter}, {KEY_BACKSPACE, key::Backspace},
    {KEY_BTAB, kShiftTab},  {KEY_SHOME, key::Home},  {KEY_SEND, key::End},
    {KEY_SLEFT, key::Left},  {KEY_SRIGHT, key::Right}, {KEY_SDC, key::Del},
}};

// ncurses numbers modified function keys in blocks of 12: Shift+Fn is F(12+n), Ctrl+Fn F(24+n),
// Ctrl+Shift F(36+n), Alt F(48+n). Only F1..F10 of a block have BIOS words.
KeyCode map_function_key(int n) {
    int block = (n - 1) / 12;
    int index = (n - 1) % 12 + 1;
    if (index > 10) return 0;
    switch (block) {
    case 0: return key::function(index);
    case 1: return key::shift_function(index);
    case 2: return key::ctrl_function(index);
    case 4: return key::alt_function(index);
    default: return 0;
    }
}

KeyCode map_byte(int c) {
    switch (c) {
    case '\n':
    case '\r': return key::Enter;
    case 0x7F:
    case '\b': return key::Backspace;
    default:
        // Bytes of characters beyond ASCII (in the terminal's encoding) come without a scan code,
        // as the BIOS gives characters typed as codes; names then keep every character typed.
        if (c >= 0x80) return static_cast<KeyCode>(c);
        return key::from_char(static_cast<char>(c)); // 0 for the other control bytes
    }
}

} // namespace

KeyCode map_key(int code) {
    if (code >= 0 && code <= 0xFF) return map_byte(code);
    if (code >= KEY_F(1) && code <= KEY_F(60)) return map_function_key(code - KEY_F0);
    for (const auto& entry : kNamedKeys) {
        if (entry.code == code) return entry.key;
    }
    return 0;
}

namespace {
// Sequences seen in tmux/screen and rxvt that the usual terminfo entries do not list, plus the
// xterm modifier forms of F1..F10 (CSI 1;m P..S and CSI n;m ~, m = 2 Shift, 3 Alt, 5 Ctrl).
constexpr ExtraKey kExtraKeys[] = {
    {"\033[1~", KEY_HOME},    {"\033[7~", KEY_HOME},    {"\033[H", KEY_HOME},  {"\033OH", KEY_HOME},
    {"\033[4~", KEY_END},     {"\033[8~", KEY_END},     {"\033[F", KEY_END},   {"\033OF", KEY_END},
    {"\033Ou", KEY_B2},       {"\033OE", KEY_B2},       {"\033[E", KEY_B2},    {"\033[G", KEY_B2},
    {"\033OM", KEY_ENTER},    {"\033[2~", KEY_IC},      {"\033[3~", KEY_DC},   {"\033[5~", KEY_PPAGE},
    {"\033[6~", KEY_NPAGE},   {"\033[A", KEY_UP},       {"\033[B", KEY_DOWN},  {"\033[C", KEY_RIGHT},
    {"\033[D", KEY_LEFT},     {"\033OA", KEY_UP},       {"\033OB", KEY_DOWN},  {"\033OC", KEY_RIGHT},
    {"\033OD", KEY_LEFT},     {"\033OP", KEY_F(1)},     {"\033OQ", KEY_F(2)},  {"\033OR", KEY_F(3)},
    {"\033OS", KEY_F(4)},     {"\033[11~", KEY_F(1)},   {"\033[12~", KEY_F(2)}, {"\033[13~", KEY_F(3)},
    {"\033[14~", KEY_F(4)},   {"\033[15~", KEY_F(5)},   {"\033[17~", KEY_F(6)}, {"\033[18~", KEY_F(7)},
    {"\033[19~", KEY_F(8)},   {"\033[20~", KEY_F(9)},   {"\033[21~", KEY_F(10)},
    {nullptr, 0},
};
} // namespace

const ExtraKey* extra_keys() { return kExtraKeys; }

namespace {
// Keypad + and - in application keypad mode (what keypad() turns on). terminfo may name them
// (kpADD, kpSUB) with key codes of their own; they are the characters here, as on the BIOS.
constexpr ExtraKey kKeypadCharacters[] = {
    {"\033Ok", '+'},
    {"\033Om", '-'},
    {nullptr, 0},
};
} // namespace

const ExtraKey* keypad_characters() { return kKeypadCharacters; }

} // namespace jex::terminal
