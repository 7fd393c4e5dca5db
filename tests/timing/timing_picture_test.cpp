// W in the timing view: the picture on screen as a PNG file, and the view back as it was.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analyzer/analyzer_state.h"
#include "analyzer/timing/timing_view.h"
#include "console/key_codes.h"
#include "platform/graphics/graphics.h"
#include "tests/plot/png_reading.h"
#include "tests/support/fixtures.h"

namespace jex::analyzer {
namespace {

using graphics::Surface;
using graphics::surface;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct Frame {
    Surface picture;
    bool graphics;
    std::string text_screen;
};

class TimingPictureTest : public testing::ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        set_start_values();
        update_sample_period();
        for (std::size_t i = 0; i < state.samples.size(); ++i) state.samples[i] = static_cast<std::uint16_t>(i * 0x1F35 >> 4);
        console.on_read = [this](const screen::ScriptBackend& c) { frames.push_back({surface(), c.in_graphics(), c.text()}); };
    }

    // Moves the cursor off the trigger, then runs W and the keys after it, then Esc.
    void run(const std::string& typed, const std::vector<KeyCode>& after) {
        console.push_key(key::Right);
        console.push_key(key::Right);
        console.push_key(key::from_char('w'));
        for (char c : typed) console.push_key(key::from_char(c));
        for (KeyCode k : after) console.push_key(k);
        console.push_key(key::Esc);
        show_timing();
        EXPECT_EQ(console.keys_left(), 0u);
        EXPECT_FALSE(console.in_graphics());
    }

    // The view as it was when W was read, and as it is when the last Esc is read.
    const Frame& before() const { return frames.at(2); }
    const Frame& after() const { return frames.back(); }

    std::vector<Frame> frames;
    testing::ScratchDir dir;
};

TEST_F(TimingPictureTest, PngHoldsTheSurfacePixelForPixelWithRowsDoubled) {
    run("view.png", {key::Enter});
    const plot::testing::DecodedPng png(slurp("view.png"));
    ASSERT_TRUE(png.ok());
    ASSERT_EQ(png.width(), 640);
    ASSERT_EQ(png.height(), 400);
    const Surface& s = before().picture;
    int lit = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool on = s.pixel(x, y / 2);
            lit += on;
            ASSERT_EQ(png.rgb(x, y), on ? 0xFFFFFFu : 0u) << x << "," << y;
        }
    EXPECT_GT(lit, 1000);
    EXPECT_NE(frames.at(3).text_screen.find("enter file name (one word) :"), std::string::npos); // the prompt, as the file menu asks
    EXPECT_TRUE(after().graphics);
    EXPECT_EQ(after().picture.bits(), s.bits());
}

// Esc clears a typed name first; Esc on the empty line goes back to the view where it was.
TEST_F(TimingPictureTest, EscOnAnEmptyNameGoesBackToTheViewAsItWas) {
    run("ab", {key::Esc, key::Esc});
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_TRUE(after().graphics);
    EXPECT_EQ(after().picture.bits(), before().picture.bits());
    ASSERT_EQ(after().picture.texts().size(), before().picture.texts().size());
    for (std::size_t i = 0; i < after().picture.texts().size(); ++i)
        EXPECT_EQ(after().picture.texts()[i].text, before().picture.texts()[i].text);
}

TEST_F(TimingPictureTest, AFileThatCannotBeWrittenIsReportedAndTheViewComesBack) {
    run("no/such/dir/view.png", {key::Enter, key::from_char('x')});
    EXPECT_NE(frames.at(frames.size() - 2).text_screen.find("CAN NOT WRITE FILE - PRESS ANY KEY"), std::string::npos);
    EXPECT_TRUE(after().graphics);
    EXPECT_EQ(after().picture.bits(), before().picture.bits());
}

} // namespace
} // namespace jex::analyzer
