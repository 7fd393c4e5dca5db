// The bytes real terminals send, through ncurses on a pty, to BIOS words.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/key_codes.h"
#include "tests/terminal/pty_backend.h"

namespace {

using jex::KeyCode;
using jex::testing::PtyBackend;
namespace key = jex::key;

constexpr KeyCode kSentinel = key::from_char('z');

struct Sequence {
    const char* bytes;
    KeyCode expected;
};

struct TerminalCase {
    const char* term;
    std::vector<Sequence> sequences;
};

// Shared by every terminal: plain bytes.
const std::vector<Sequence> kPlain = {
    {"\r", key::Enter}, {"\n", key::Enter}, {"\177", key::Backspace}, {"\b", key::Backspace},
    {"\t", key::Tab},   {"s", 0x1F73},      {"S", 0x1F53},             {"1", 0x0231},
};

const TerminalCase kTerminals[] = {
    {"xterm-256color",
     {{"\033OP", key::F1},          {"\033OS", key::F4},         {"\033[15~", key::F5},      {"\033[21~", key::F10},
      {"\033[1;2P", key::shift_F1}, {"\033[21;2~", 0x5D00},      {"\033[1;5Q", 0x5F00},      {"\033[15;5~", 0x6200},
      {"\033[1;3P", key::alt_F1},   {"\033[21;3~", 0x7100},      {"\033OH", key::Home},      {"\033OF", key::End},
      {"\033OE", key::Center},      {"\033Ou", key::Center},     {"\033OA", key::Up},        {"\033OB", key::Down},
      {"\033OD", key::Left},        {"\033OC", key::Right},      {"\033[A", key::Up},        {"\033[5~", key::PgUp},
      {"\033[6~", key::PgDn},       {"\033[2~", key::Ins},       {"\033[3~", key::Del},      {"\033OM", key::Enter},
      {"\033[H", key::Home},        {"\033[F", key::End}}},
    // tmux with TERM=xterm-256color passes Home/End as the vt220 forms.
    {"xterm-256color", {{"\033[1~", key::Home}, {"\033[4~", key::End}}},
    {"tmux-256color",
     {{"\033OP", key::F1},         {"\033[21~", key::F10},      {"\033[1;2P", key::shift_F1}, {"\033[1;5P", key::ctrl_F1},
      {"\033[1;3P", key::alt_F1},  {"\033[1~", key::Home},      {"\033[4~", key::End},        {"\033Ou", key::Center},
      {"\033OE", key::Center},     {"\033[E", key::Center},     {"\033OA", key::Up},          {"\033[5~", key::PgUp}}},
    {"screen-256color",
     {{"\033OP", key::F1},         {"\033[20~", key::F9},       {"\033[1~", key::Home},       {"\033[4~", key::End},
      {"\033[1;2P", key::shift_F1}, {"\033[17;5~", 0x6300},     {"\033Ou", key::Center},      {"\033[6~", key::PgDn}}},
    {"rxvt-unicode-256color",
     {{"\033[11~", key::F1},       {"\033[14~", key::F4},       {"\033[21~", key::F10},       {"\033[7~", key::Home},
      {"\033[8~", key::End},       {"\033Ou", key::Center},     {"\033[A", key::Up},          {"\033[3~", key::Del},
      {"\033OM", key::Enter}}},
    {"linux",
     {{"\033[[A", key::F1},        {"\033[[E", key::F5},        {"\033[21~", key::F10},       {"\033[1~", key::Home},
      {"\033[4~", key::End},       {"\033[G", key::Center},     {"\033[A", key::Up},          {"\033[5~", key::PgUp},
      {"\033[3~", key::Del}}},
};

TEST(KeyDecoding, EachTerminalsSequencesGiveTheirBiosWords) {
    for (const auto& t : kTerminals) {
        SCOPED_TRACE(t.term);
        PtyBackend pty(t.term);
        std::vector<Sequence> all = t.sequences;
        all.insert(all.end(), kPlain.begin(), kPlain.end());
        for (const auto& s : all) {
            pty.send(s.bytes);
            pty.send("z");
            std::vector<KeyCode> expected = {s.expected, kSentinel};
            EXPECT_EQ(pty.keys_until(kSentinel), expected) << "bytes ESC" << (s.bytes + (s.bytes[0] == '\033'));
        }
    }
}

TEST(KeyDecoding, LoneEscArrivesWithoutAFollowingKey) {
    PtyBackend pty("xterm-256color");
    pty.send("\033");
    EXPECT_EQ(pty.keys_until(key::Esc), std::vector<KeyCode>{key::Esc});
}

// Input without a BIOS word is dropped whole: the next key still arrives, alone.
TEST(KeyDecoding, UnknownInputIsDroppedNotStuck) {
    const std::string dropped[] = {
        "\033[23~",       // F11
        "\033[24~",       // F12
        "\033[1;6P",      // Ctrl+Shift+F1
        "\033[99;9~",     // unknown CSI sequence
        "\033[<0;10;5M",  // mouse report
        "\033Oz",         // unknown SS3 key
        "\x01\x02\x1f",   // control characters
        std::string("\0\0", 2),
    };
    PtyBackend pty("xterm-256color");
    for (const std::string& bytes : dropped) {
        pty.send(bytes);
        pty.send("z");
        EXPECT_EQ(pty.keys_until(kSentinel), std::vector<KeyCode>{kSentinel}) << "bytes " << bytes.substr(1);
    }
    // An Esc right before a key (typed quickly, or Alt+key as an Esc prefix) does not eat it.
    pty.send("\033\033OP\033s\033\033z");
    EXPECT_EQ(pty.keys_until(kSentinel),
              (std::vector<KeyCode>{key::Esc, key::F1, key::Esc, key::from_char('s'), key::Esc, key::Esc, kSentinel}));
}

TEST(KeyDecoding, PastedTextArrivesInOrder) {
    PtyBackend pty("xterm-256color");
    std::string text = "0x1A2b load capture.jex";
    pty.send(text + "z");
    std::vector<KeyCode> keys = pty.keys_until(kSentinel);
    ASSERT_EQ(keys.size(), text.size() + 1);
    for (std::size_t i = 0; i < text.size(); ++i) EXPECT_EQ(keys[i], key::from_char(text[i]));
}

} // namespace

namespace {
// Characters beyond ASCII reach the line editor byte by byte ("ø" as Alt+x in xterm sends it,
// the euro sign), each byte without a scan code, so no menu or view takes them for a key.
TEST(KeyDecoding, CharactersBeyondAsciiArriveAsTheirBytes) {
    PtyBackend pty("xterm-256color");
    pty.send("\303\270\342\202\254z");
    EXPECT_EQ(pty.keys_until(kSentinel), (std::vector<KeyCode>{0x00C3, 0x00B8, 0x00E2, 0x0082, 0x00AC, kSentinel}));
}
} // namespace
