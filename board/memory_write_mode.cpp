#include "board/memory_write_mode.h"

#include "board/board_config.h"
#include "board/registers.h"
#include "board/port_bus.h"

namespace jex {

void memory_write_mode() {
    port_out(board_ports.port_cntrl, mode_word::MEMORY_WRITE);
    port_out(board_ports.port_a, 0x00);
    StrobeByte = strobe::REST;
    port_out(board_ports.port_c, StrobeByte);
    ControlByte = 0x00;
    ControlByte = static_cast<std::uint8_t>((ControlByte & ~control::WR_N) | control::DIR);
    latch_control(); // held in reset, writing enabled, clock 0
    port_out(board_ports.port_b, 0x00);
    // Both data byte selects stay low from here until board_init.
    StrobeByte = static_cast<std::uint8_t>(StrobeByte & ~(strobe::DATA_LOW | strobe::DATA_HIGH));
    port_out(board_ports.port_c, StrobeByte);
}

} // namespace jex
