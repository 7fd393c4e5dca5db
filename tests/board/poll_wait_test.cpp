// The rule of a wait that polls the board: back-to-back looks for the first thousand and the
// first 2 ms of the bus's time, then idle waits that grow to 2 ms.
#include <vector>

#include <gtest/gtest.h>

#include "board/poll_wait.h"
#include "board/port_bus.h"

namespace jex {
namespace {

// A bus whose time moves on by a fixed step at each access; idle waits are recorded with the
// look they follow.
class SteppingBus final : public ports::Bus {
public:
    explicit SteppingBus(std::uint64_t step_ns) : step_ns_(step_ns) {}
    void write(std::uint16_t, std::uint8_t) override { now_ += step_ns_; }
    std::uint8_t read(std::uint16_t) override {
        now_ += step_ns_;
        return 0xFF;
    }
    std::uint64_t now_ns() override { return now_; }
    void idle(std::uint64_t ns) override {
        pauses.push_back({looks, ns});
        now_ += ns;
    }
    struct Pause {
        int after_look;
        std::uint64_t ns;
    };
    std::vector<Pause> pauses;
    int looks = 0;

private:
    std::uint64_t step_ns_;
    std::uint64_t now_ = 1'000'000'000;
};

TEST(PollWait, QuickLooksFirstThenPausesThatGrowToTheLongest) {
    struct Case {
        const char* what;
        std::uint64_t look_ns;
        int first_pause_after; // 0: no pause at all
    } cases[] = {
        {"a look of 5 us: a thousand looks are over 2 ms", 5'000, 1001},
        {"a look of 100 ns: 2 ms need 20,000 looks", 100, 20'000},
        {"time that does not move (a scripted bus)", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SteppingBus bus(c.look_ns);
        ports::install_bus(&bus);
        PollWait wait = start_poll_wait();
        for (bus.looks = 1; bus.looks <= 30'000; ++bus.looks) {
            port_in(0x391);
            poll_pause(wait);
        }
        ports::install_bus(nullptr);
        if (c.first_pause_after == 0) {
            EXPECT_TRUE(bus.pauses.empty());
            continue;
        }
        ASSERT_GE(bus.pauses.size(), 8u);
        EXPECT_EQ(bus.pauses[0].after_look, c.first_pause_after);
        const std::uint64_t growing[] = {50'000, 100'000, 200'000, 400'000, 800'000, 1'600'000, 2'000'000, 2'000'000};
        for (std::size_t i = 0; i < std::size(growing); ++i) {
            EXPECT_EQ(bus.pauses[i].ns, growing[i]) << "pause " << i;
            EXPECT_EQ(bus.pauses[i].after_look, c.first_pause_after + static_cast<int>(i)) << "one pause a look";
        }
        EXPECT_EQ(bus.pauses.back().ns, poll_wait::kLongestPauseNs);
    }
}

} // namespace
} // namespace jex
