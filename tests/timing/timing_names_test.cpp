// Channel names from JEXLOGIC.NAM: the file's lines, and the timing view's labels with the
// traces moved right of the widest.
#include <string>

#include "analyzer/timing/timing_scale.h"
#include "analyzer/views/channel_names.h"
#include "tests/timing/timing_fixture.h"

namespace jex::testing {
namespace {

using analyzer::ChannelNames;

std::string name_of(const ChannelNames& names, int n) { return names.name[static_cast<std::size_t>(n)].data(); }

TEST(ChannelNamesFile, ANumberOrDNumberAndOneWordEachLineTheRestIgnored) {
    ChannelNames names;
    // The lines cover a plain number, D or d before it, a tab, leading blanks and a zero, a
    // carriage return, and a last line with no newline. Channel 16, "x8" and a number with no word
    // must add nothing.
    const int named = analyzer::parse_channel_names("# wiring of the bench\n"
                                                    "4 RX\n"
                                                    "D5\tSCLK   the clock\r\n"
                                                    "d6 mosi\n"
                                                    "  07 CS#\n"
                                                    "16 TOO_FAR\n"
                                                    "x8 bad\n"
                                                    "9\n"
                                                    "\n"
                                                    "10 A_NAME_LONGER_THAN_TWELVE\n"
                                                    "4 RXD",
                                                    names);
    // The result counts accepted lines, not named channels: 4 appears twice, so six lines leave
    // five names, and the later RXD replaces RX.
    EXPECT_EQ(named, 6);
    const char* expected[16] = {"", "", "", "", "RXD", "SCLK", "mosi", "CS#", "", "", "A_NAME_LONGE", "", "", "", "", ""};
    for (int n = 0; n < 16; ++n) EXPECT_EQ(name_of(names, n), expected[n]) << n;
    // Written and read back the same; a name from elsewhere is made fit for the file.
    ChannelNames again;
    analyzer::parse_channel_names(analyzer::format_channel_names(names), again);
    for (int n = 0; n < 16; ++n) EXPECT_EQ(name_of(again, n), expected[n]) << n;
    // The literal is split because the e after \xA9 would otherwise be read as another hex digit.
    // The two bytes of the accented letter become a single underscore, and so does the space.
    analyzer::set_channel_name(names, 3, "donn\xC3\xA9" "es rx");
    EXPECT_EQ(name_of(names, 3), "donn_es_rx");
}

class TimingNamesTest : public TimingKeysTest {
protected:
    // The names are global and outlive a view, so they are emptied here lest they change labels
    // and plot width in later tests.
    void TearDown() override {
        analyzer::channel_names = {};
        TimingKeysTest::TearDown();
    }
};

TEST_F(TimingNamesTest, LabelsAreTheNamesAndTheTracesStartRightOfTheWidest) {
    ScratchDir dir;
    dir.write_file("JEXLOGIC.NAM", "4 RX\n5 SCLK\n15 LONGNAME_X\n");
    // With no channel chosen yet, Down goes on from channel 0 to channel 1, whose label box is
    // checked below.
    run({key::Down});
    const graphics::Surface& s = last().picture;
    // Finds a label by its exact position; "?" tells a missing text from an empty one.
    auto label = [&](int row) {
        for (const auto& t : s.texts())
            if (t.x == 2 && t.y == 10 * row + 42) return t.text;
        return std::string("?");
    };
    EXPECT_EQ(label(3), "3");
    EXPECT_EQ(label(4), "RX");
    EXPECT_EQ(label(5), "SCLK");
    EXPECT_EQ(label(15), "LONGNAME") << "cut to eight characters";
    // Eight characters of 8 pixels from x 2 end at 66, and two more pixels give 68.
    EXPECT_EQ(analyzer::plot_left(), 68);
    EXPECT_EQ(analyzer::scale_span(analyzer::kDefaultScale), (640 - 68) / 2 - 1);
    EXPECT_EQ(frames[0].view.cursor_index, 4094);
    EXPECT_TRUE(s.pixel(66, 10 * 1 + 41)) << "the chosen label's box reaches the traces";
    EXPECT_FALSE(s.pixel(67, 10 * 1 + 41));
    // Without the file the view is as it always was.
    dir.write_file("JEXLOGIC.NAM", "");
    // The names are read again when the view opens, so the two-digit numbers are the widest
    // labels: 2 + 16 + 2 = 20.
    run({});
    EXPECT_EQ(analyzer::plot_left(), 20);
}

} // namespace
} // namespace jex::testing
