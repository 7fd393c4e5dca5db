// Where the kernel refuses port access (any sandbox, any user without CAP_SYS_RAWIO) the bus
// reports it, start-up tells the user, one key is taken, and the program carries on with a bus
// that reads 0xFF.
#include <gtest/gtest.h>

#include "board/board_config.h"
#include "board/port_bus.h"
#include "console/key_codes.h"
#include "platform/hardware/hardware_bus.h"
#include "startup/startup.h"
#include "tests/support/fixtures.h"

namespace jex {
namespace {

using HardwareBusTest = testing::ConsoleTest;

TEST_F(HardwareBusTest, RefusedAccessIsReportedAndReadsFloat) {
    if (hardware::open_board_ports(board_ports, true).bus != nullptr)
        GTEST_SKIP() << "this machine grants port access; nothing was touched";
    EXPECT_EQ(console.line(0), "") << "the bus itself says nothing";

    console.push_keys({key::from_char('k'), key::from_char('z')});
    startup::attach_board();
    EXPECT_EQ(console.line(0), "CAN NOT ACCESS BOARD PORTS - PRESS ANY KEY");
    EXPECT_EQ(console.keys_left(), 1u);
    ports::Bus& installed = ports::installed_bus();
    EXPECT_EQ(installed.read(board_ports.port_b), 0xFF);
    installed.write(board_ports.port_a, 0x55); // must not reach any port
    EXPECT_EQ(installed.read(board_ports.port_a), 0xFF);
    ports::install_bus(nullptr);
}

} // namespace
} // namespace jex
