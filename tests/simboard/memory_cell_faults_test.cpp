// Faults of single memory cells and of the memory's address pins, as a write sweep and the data
// path show them: stuck, coupled to a neighbour (on its writes or by its state), unreachable,
// and an open address line that follows the line beside it.
#include <gtest/gtest.h>

#include "board/registers.h"
#include "platform/simboard/simboard.h"
#include "tests/simboard/sequences.h"

namespace jex::testing {
namespace {

using simboard::Fault;
using simboard::FaultKind;

using SimBoardCells = SimBoardTest;

// The byte each of the first words gets, for fill_memory.
std::uint8_t only_word_6_at_1(int i) { return i == 6 ? 0x01 : 0x00; }
std::uint8_t zeros(int) { return 0x00; }
std::uint8_t ones(int) { return 0xFF; }
std::uint8_t low_byte(int i) { return static_cast<std::uint8_t>(i & 0xFF); }

Fault coupled(FaultKind kind, int victim, int level, int bit, int neighbour) {
    Fault f{kind, victim, level, bit};
    f.neighbour = neighbour;
    return f;
}

// Word 5 is the victim; its neighbour 6 is written after it, so whatever 6's write does to it
// stays until 5 is written again.
TEST_F(SimBoardCells, ATransitionOfTheNeighbourPushesTheVictim) {
    auto& rise = start();
    ASSERT_TRUE(rise.inject(coupled(FaultKind::memory_cells_coupled_on_rise, 5, 1, 0, +1)));
    fill_memory(8, zeros);
    EXPECT_EQ(rise.memory_word(5), 0x0000);
    fill_memory(8, only_word_6_at_1);
    EXPECT_EQ(rise.memory_word(5), 0x0001) << "6 rose: bit 0 of 5 went to 1";
    fill_memory(8, only_word_6_at_1);
    EXPECT_EQ(rise.memory_word(5), 0x0000) << "6 was written 1 again: no transition";

    auto& fall = start();
    ASSERT_TRUE(fall.inject(coupled(FaultKind::memory_cells_coupled_on_fall, 5, 0, 8, +1)));
    fill_memory(8, ones);
    fill_memory(7, ones);  // 6 keeps ff
    EXPECT_EQ(fall.memory_word(5), 0xFFFF);
    fill_memory(8, [](int i) { return static_cast<std::uint8_t>(i == 6 ? 0x00 : 0xFF); });
    EXPECT_EQ(fall.memory_word(5), 0xFEFF) << "6 fell: bit 8 of 5 went to 0";
    EXPECT_EQ(fall.memory_word(4), 0xFFFF);
}

TEST_F(SimBoardCells, TheVictimReadsTheForcedLevelWhileTheNeighbourHoldsItsState) {
    auto& sim = start();
    ASSERT_TRUE(sim.inject(coupled(FaultKind::memory_cells_coupled_while_1, 5, 0, 2, -1)));
    fill_memory(8, ones);
    EXPECT_EQ(sim.memory_word(5), 0xFFFB) << "4 holds 1 in bit 2";
    fill_memory(8, [](int i) { return static_cast<std::uint8_t>(i == 4 ? 0x00 : 0xFF); });
    EXPECT_EQ(sim.memory_word(5), 0xFFFF) << "4 holds 0: 5 reads what it holds";
}

// Reads and writes of 5 reach the cell of 4 for that bit; 5's own cell never changes.
TEST_F(SimBoardCells, AnUnreachableCellIsTheCellBelowIt) {
    auto& sim = start();
    ASSERT_TRUE(sim.inject({FaultKind::memory_cell_unreachable, 5, 0, 3}));
    fill_memory(8, [](int i) { return static_cast<std::uint8_t>(i == 5 ? 0x08 : 0x00); });
    EXPECT_EQ(sim.memory_word(5), 0x0808) << "looks right";
    EXPECT_EQ(sim.memory_word(4), 0x0008) << "but 4 took the bit";
    fill_memory(8, zeros);
    EXPECT_EQ(sim.memory_word(5), 0x0000);
}

TEST_F(SimBoardCells, StuckCellsReadTheirLevelWhateverIsWritten) {
    auto& sim = start();
    ASSERT_TRUE(sim.inject({FaultKind::memory_cell_stuck, 3, 1, 9}));
    ASSERT_TRUE(sim.inject({FaultKind::memory_cell_stuck, 6, 0, 0}));
    fill_memory(8, zeros);
    EXPECT_EQ(sim.memory_word(3), 0x0200);
    fill_memory(8, ones);
    EXPECT_EQ(sim.memory_word(6), 0xFFFE);
    EXPECT_EQ(sim.memory_word(3), 0xFFFF);
}

// Line 2 open, floating to the level of line 3: addresses 4 and 0 share cell 0, 8 and 12 cell 12.
TEST_F(SimBoardCells, AnOpenAddressLineFollowsItsNeighbour) {
    auto& sim = start();
    ASSERT_TRUE(sim.inject({FaultKind::memory_address_line_open, 2, 0, 3}));
    fill_memory(16, low_byte);
    EXPECT_EQ(sim.memory_word(0), 0x0404);
    EXPECT_EQ(sim.memory_word(4), 0x0404);
    EXPECT_EQ(sim.memory_word(8), 0x0C0C);
    EXPECT_EQ(sim.memory_word(12), 0x0C0C);
    EXPECT_EQ(sim.memory_word(5), 0x0505);
}

} // namespace
} // namespace jex::testing
