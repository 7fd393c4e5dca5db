// Every "press any key" wait and single-key prompt of the analyzer takes one whole keystroke:
// an extended key pressed there leaves no scan code behind for the next wait.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analyzer/analyzer_state.h"
#include "analyzer/capture/capture_file.h"
#include "analyzer/main_menu.h"
#include "analyzer/search/data_search.h"
#include "analyzer/timing/timing_view.h"
#include "board/board_config.h"
#include "console/console.h"
#include "console/key_codes.h"
#include "tests/support/fixtures.h"

namespace jex::analyzer {
namespace {

class KeyWaitTest : public testing::ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        set_start_values();
        update_sample_period();
    }
    testing::ScratchDir dir;
};

std::vector<KeyCode> typed(const std::string& text) {
    std::vector<KeyCode> keys;
    for (char c : text) keys.push_back(key::from_char(c));
    return keys;
}

struct Wait {
    const char* what;
    std::vector<KeyCode> keys_before; // what reaches the wait
    std::function<void()> run;
    const char* message;              // on the screen while it waits
};

TEST_F(KeyWaitTest, EveryWaitTakesAnExtendedKeyWhole) {
    std::vector<KeyCode> long_name = {key::F1};
    for (KeyCode k : typed(std::string(140, 'n') + "\n")) long_name.push_back(k);
    const Wait waits[] = {
        {"configuration notice", {}, [] { read_config(); }, "CAN NOT OPEN CONFIG FILE"},
        {"info screen", {}, [] { show_info(); }, "build it for $200"},
        {"load failure", {}, [] { load_capture("missing.cap"); }, "CAN NOT OPEN FILE - PRESS ANY KEY"},
        {"save failure", {}, [] { save_capture("/dev/full"); }, "CAN NOT WRITE FILE - PRESS ANY KEY"},
        {"name too long", long_name, [] { file_menu(); }, "FILE NAME TOO LONG - PRESS ANY KEY"},
        {"graphics failure", {}, [this] { console.graphics_failure = -2; show_timing(); }, "press any key"},
        {"nothing found", {key::Enter, key::from_char('R')}, [] { state.first_valid = 100; search_samples(50); },
         "NOT FOUND - press any key"},
    };
    for (KeyCode extended : {key::F1, key::Down, key::Ins, key::Home}) {
        for (const Wait& w : waits) {
            SCOPED_TRACE(std::string(w.what) + " with key " + std::to_string(extended));
            set_start_values();
            console.graphics_failure = 0;
            console.screen().clear();
            for (KeyCode k : w.keys_before) console.push_key(k);
            console.push_keys({extended, key::from_char('z')});
            std::string at_wait;
            console.on_read = [&](const screen::ScriptBackend& b) {
                if (b.keys_left() == 2) at_wait = b.text();
            };
            w.run();
            console.on_read = nullptr;
            EXPECT_NE(at_wait.find(w.message), std::string::npos) << at_wait;
            EXPECT_EQ(read_char(), 'z') << "a scan code was left for the next read";
        }
    }
}

// Insert's scan code is 'R'. Neither an extended key at the direction prompt nor one that an
// earlier read split in two may answer it: a reverse search from below first_valid would find
// nothing and wait for a key the script does not have.
TEST_F(KeyWaitTest, AnExtendedKeyNeverAnswersTheSearchDirection) {
    state.first_valid = 100;
    for (KeyCode extended : {key::Ins, key::shift_function(1), key::F7}) {
        console.push_keys({key::Enter, extended, key::from_char('f')});
        EXPECT_EQ(search_samples(50), 50) << "forward from 50 finds 50 itself, key " << extended;
        EXPECT_EQ(console.keys_left(), 0u);
    }
    console.push_keys({key::Ins, key::Enter, key::from_char('f')});
    EXPECT_EQ(read_char(), 0); // Insert's 0x52 is now held back
    EXPECT_EQ(search_samples(50), 50);
    EXPECT_EQ(console.keys_left(), 0u);
}

} // namespace
} // namespace jex::analyzer
