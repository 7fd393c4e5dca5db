// Where the kernel refuses port access (any sandbox, any user without CAP_SYS_RAWIO) the user is
// told, one key is taken, and the program carries on with a bus that reads 0xFF.
#include <sys/io.h>

#include <gtest/gtest.h>

#include "board/board_config.h"
#include "console/key_codes.h"
#include "platform/hardware/hardware_bus.h"
#include "tests/support/fixtures.h"

namespace jex {
namespace {

using HardwareBusTest = testing::ConsoleTest;

TEST_F(HardwareBusTest, RefusedAccessIsReportedAndReadsFloat) {
    console.push_keys({key::from_char('k'), key::from_char('z')});
    ports::Bus& bus_opened = hardware::open_board_ports(board_ports);
    if (console.keys_left() == 2) GTEST_SKIP() << "this machine grants port access; nothing was touched";
    EXPECT_EQ(console.line(0), "CAN NOT ACCESS BOARD PORTS - PRESS ANY KEY");
    EXPECT_EQ(console.keys_left(), 1u);
    EXPECT_EQ(bus_opened.read(board_ports.port_b), 0xFF);
    bus_opened.write(board_ports.port_a, 0x55); // must not reach any port
    EXPECT_EQ(bus_opened.read(board_ports.port_a), 0xFF);
}

} // namespace
} // namespace jex
