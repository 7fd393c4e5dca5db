#pragma once
// The timing view on the script console for the tests of its added keys: the surface and the
// view's own state as they stand before each key is read.
#include <string>
#include <vector>

#include "analyzer/analyzer_state.h"
#include "analyzer/search/find_again.h"
#include "analyzer/timing/timing_scale.h"
#include "analyzer/timing/timing_view.h"
#include "analyzer/timing/timing_view_state.h"
#include "analyzer/views/sample_marker.h"
#include "console/key_codes.h"
#include "platform/graphics/graphics.h"
#include "tests/support/fixtures.h"

namespace jex::testing {

struct TimingFrame {
    graphics::Surface picture;
    bool graphics;
    std::string text_screen;
    analyzer::TimingView view;
};

class TimingKeysTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        analyzer::set_start_values();
        analyzer::update_sample_period();
        analyzer::clear_marker();
        analyzer::last_search = {false, 0xFFFF, 0xFFFF};
        console.on_read = [this](const screen::ScriptBackend& c) {
            frames.push_back({graphics::surface(), c.in_graphics(), c.text(), analyzer::timing});
        };
    }

    // The marker and the search pattern outlive a view: leave none for the next test.
    void TearDown() override {
        analyzer::clear_marker();
        analyzer::last_search = {false, 0xFFFF, 0xFFFF};
        ConsoleTest::TearDown();
    }

    // Runs the view over the keys, then Esc.
    void run(const std::vector<KeyCode>& keys) {
        frames.clear();
        for (KeyCode k : keys) console.push_key(k);
        console.push_key(key::Esc);
        analyzer::show_timing();
        EXPECT_EQ(console.keys_left(), 0u);
        EXPECT_FALSE(console.in_graphics());
    }

    const TimingFrame& last() const { return frames.back(); }

    std::vector<TimingFrame> frames;
};

inline std::vector<KeyCode> keys_of(const std::string& s) {
    std::vector<KeyCode> keys;
    for (char c : s) keys.push_back(key::from_char(c));
    return keys;
}
inline std::vector<KeyCode> repeat(KeyCode k, int n) { return std::vector<KeyCode>(static_cast<std::size_t>(n), k); }
inline std::vector<KeyCode> operator+(std::vector<KeyCode> a, const std::vector<KeyCode>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline const graphics::Surface::Text* text_at(const graphics::Surface& s, int y) {
    for (const auto& t : s.texts())
        if (t.y == y) return &t;
    return nullptr;
}
inline std::string text_or_empty(const graphics::Surface& s, int y) {
    const graphics::Surface::Text* t = text_at(s, y);
    return t ? t->text : std::string();
}

} // namespace jex::testing
