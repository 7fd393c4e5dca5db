// A paste of keys at each screen of the built analyzer ends where the same keys typed one by one
// end, and the program answers at once afterwards.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/vterm_harness.h"
#include "tests/e2e_terminal/key_floods.h"
#include "tests/support/fixtures.h"

namespace {

using namespace std::chrono_literals;
using jex::e2e::KeyFlood;
using jex::e2e::LaunchOptions;
using jex::e2e::TerminalSession;
using jex::e2e::TypedKey;

const std::string kIndent(24, ' ');

struct Screen {
    const char* name;
    TypedKey entry;      // from the menu; key 0: the menu itself
    std::vector<TypedKey> alphabet;
    TypedKey help;       // a screen that shows only after every key was taken
    const char* help_text;
};

// The end state: the whole text screen, or each text of the picture somewhere on the screen.
bool shows(const TerminalSession& term, const std::string& expected, bool graphics) {
    if (!graphics) return term.text() == expected;
    const std::string text = term.text();
    for (std::size_t at = 0, end; (end = expected.find('\n', at)) != std::string::npos; at = end + 1)
        if (text.find(expected.substr(at, end - at)) == std::string::npos) return false;
    return true;
}

TEST(KeyFlood, EndsWhereTheSameKeysTypedOneByOneEndAtEachScreen) {
    const Screen screens[] = {
        {"menu", {0, ""}, jex::e2e::menu_keys(), {jex::key::F9, "\033[20~"}, "build it for $200"},
        {"listing", {jex::key::F5, "\033[15~"}, jex::e2e::listing_keys(), {jex::key::F1, "\033OP"}, "STATE LISTING KEYS"},
        {"timing", {jex::key::F6, "\033[17~"}, jex::e2e::timing_keys(), {jex::key::F1, "\033OP"}, "TIMING KEYS"},
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        const KeyFlood flood = jex::e2e::make_flood(s.alphabet, 100 * 1024, 30);
        std::vector<jex::KeyCode> keys;
        if (s.entry.key) keys.push_back(s.entry.key);
        keys.insert(keys.end(), flood.keys.begin(), flood.keys.end());
        keys.push_back(s.help.key);
        keys.push_back(jex::key::from_char(' ')); // back from the help
        const std::string expected = jex::e2e::end_state_key_by_key(keys);
        const bool graphics = std::string(s.name) == "timing";
        ASSERT_FALSE(expected.empty());

        jex::testing::ScratchDir scratch;
        LaunchOptions o;
        o.program = JEX_ANALYZER_PATH;
        o.directory = scratch.path().string();
        TerminalSession term(o);
        ASSERT_TRUE(term.wait_for_text("PRESS ANY KEY")) << term.text();
        term.type(" ");
        ASSERT_TRUE(term.wait_for_row(16, kIndent + "F10 - exit")) << term.text();
        term.paste(std::string(s.entry.bytes) + flood.bytes + s.help.bytes);
        ASSERT_TRUE(term.wait_for_text(s.help_text, 120s)) << term.text();
        term.type(" ");
        EXPECT_TRUE(term.wait_until([&] { return shows(term, expected, graphics); })) << term.text() << "\nwanted\n" << expected;
        // Still answering, and leaving as usual.
        if (s.entry.key) term.key(VTERM_KEY_ESCAPE);
        ASSERT_TRUE(term.wait_for_row(16, kIndent + "F10 - exit")) << term.text();
        term.function_key(10);
        EXPECT_EQ(term.wait_exit(), 0);
        EXPECT_TRUE(term.modes_restored()) << term.describe_modes();
    }
}

// W in the middle of a paste saves the window the keys before it led to, as typed one by one.
TEST(KeyFlood, APictureSavedAmidAPasteShowsWhatTheKeysBeforeItLedTo) {
    jex::testing::ScratchDir scratch;
    auto keys_saving_as = [](char name) {
        std::vector<TypedKey> keys = {{jex::key::F6, "\033[17~"}, {jex::key::PgDn, "\033[6~"}, {jex::key::PgDn, "\033[6~"},
                                      {jex::key::Right, "\033OC"}, jex::e2e::typed('+'),  jex::e2e::typed('M'),
                                      {jex::key::Left, "\033OD"},  jex::e2e::typed('W'),  jex::e2e::typed(name),
                                      jex::e2e::typed('.'),        jex::e2e::typed('p'), jex::e2e::typed('n'),
                                      jex::e2e::typed('g'),        {jex::key::Enter, "\r"}};
        return keys;
    };
    std::vector<jex::KeyCode> one_by_one;
    for (const TypedKey& k : keys_saving_as('k')) one_by_one.push_back(k.key);
    jex::e2e::end_state_key_by_key(one_by_one);
    std::string pasted;
    for (const TypedKey& k : keys_saving_as('p')) pasted += k.bytes;

    LaunchOptions o;
    o.program = JEX_ANALYZER_PATH;
    o.directory = scratch.path().string();
    TerminalSession term(o);
    ASSERT_TRUE(term.wait_for_text("PRESS ANY KEY")) << term.text();
    term.type(" ");
    ASSERT_TRUE(term.wait_for_row(16, kIndent + "F10 - exit")) << term.text();
    const auto slurp = [&](const char* name) {
        std::FILE* f = std::fopen((scratch.path() / name).c_str(), "rb");
        std::string bytes;
        for (int c; f && (c = std::fgetc(f)) != EOF;) bytes += static_cast<char>(c);
        if (f) std::fclose(f);
        return bytes;
    };
    term.paste(pasted);
    // Back in the view (the zoomed title) once the picture is written.
    ASSERT_TRUE(term.wait_until([&] { return !slurp("p.png").empty() && term.text().find("TIMING  4 PIXELS/SAMPLE") != std::string::npos; }))
        << term.text();
    const std::string typed = slurp("k.png");
    ASSERT_FALSE(typed.empty());
    EXPECT_TRUE(slurp("p.png") == typed);
    term.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(term.wait_for_row(16, kIndent + "F10 - exit")) << term.text();
    term.function_key(10);
    EXPECT_EQ(term.wait_exit(), 0);
}

} // namespace
