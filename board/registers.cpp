/*
 * Drives the board with port A carrying values and port C carrying strobes, while two shadow bytes
 * hold the state between calls. Control changes edit ControlByte, put it on port A and pulse its
 * latch strobe. Reads pull one byte select low, sample port B and restore the strobes. board_init
 * comes first, since it makes port B an input and sets the resting strobe levels.
 */
#include "board/registers.h"

#include "board/board_config.h"
#include "board/port_bus.h"

namespace jex {

std::uint8_t ControlByte = 0;
std::uint8_t StrobeByte = 0;

namespace {
const std::int16_t* trigger_duration = nullptr;

void write_strobe() { port_out(board_ports.port_c, StrobeByte); }

// Two consecutive port C writes: the strobe bit low, then the unchanged shadow.
void pulse_strobe(std::uint8_t bit) {
    // StrobeByte itself stays unchanged, so the second write returns each line, SELF included, to
    // its former level.
    port_out(board_ports.port_c, static_cast<std::uint8_t>(StrobeByte & ~bit));
    port_out(board_ports.port_c, StrobeByte);
}

void change_control(std::uint8_t set, std::uint8_t clear) {
    ControlByte = static_cast<std::uint8_t>((ControlByte & ~clear) | set);
    latch_control();
}
} // namespace

// Keeps the pointer, not the value: the field must outlive later load_trigger calls.
void set_trigger_duration_source(const std::int16_t* trigger_clocks) { trigger_duration = trigger_clocks; }
const std::int16_t* trigger_duration_source() { return trigger_duration; }

void board_init() {
    port_out(board_ports.port_cntrl, mode_word::RUN);
    port_out(board_ports.port_a, 0x00);
    StrobeByte = strobe::REST;
    write_strobe();
    ControlByte = 0x00; // nothing latched: the board keeps its control register until the next primitive
}

void latch_control() {
    port_out(board_ports.port_a, ControlByte);
    pulse_strobe(strobe::LATCH_CONTROL);
}

void latch_xd(std::uint8_t value) {
    port_out(board_ports.port_a, value);
    pulse_strobe(strobe::LATCH_XD);
}

std::uint16_t read_address() {
    port_out(board_ports.port_c, static_cast<std::uint8_t>(StrobeByte & ~strobe::STATUS_LOW));
    std::uint8_t low = port_in(board_ports.port_b);
    // C3 goes low and C2 back high in one write.
    port_out(board_ports.port_c, static_cast<std::uint8_t>(StrobeByte & ~strobe::STATUS_HIGH));
    std::uint8_t high = port_in(board_ports.port_b);
    write_strobe();
    return static_cast<std::uint16_t>(high * 256 + low);
}

std::uint16_t read_data() {
    port_out(board_ports.port_c, static_cast<std::uint8_t>(StrobeByte & ~strobe::DATA_LOW));
    std::uint8_t low = port_in(board_ports.port_b);
    // With both selects high in the shadow, this write releases the low byte before the high byte
    // is selected.
    write_strobe();
    port_out(board_ports.port_c, static_cast<std::uint8_t>(StrobeByte & ~strobe::DATA_HIGH));
    std::uint8_t high = port_in(board_ports.port_b);
    write_strobe();
    return static_cast<std::uint16_t>(high * 256 + low);
}

void self_clock_low() {
    // Unlike a latch pulse, this changes the shadow, so SELF stays low through later strobes and
    // reads.
    StrobeByte = static_cast<std::uint8_t>(StrobeByte & ~strobe::SELF);
    write_strobe();
}

void self_clock_high() {
    StrobeByte = static_cast<std::uint8_t>(StrobeByte | strobe::SELF);
    write_strobe();
}

void pulse_self_clock() {
    self_clock_low();
    self_clock_high();
}

void set_stretch() { change_control(control::STCH, 0); }
void clear_stretch() { change_control(0, control::STCH); }
void assert_reset() { change_control(0, control::MR_N); }
void release_reset() { change_control(control::MR_N, 0); }
void enable_write() { change_control(0, control::WR_N); }
void disable_write() { change_control(control::WR_N, 0); }

void set_clock_select(std::int16_t code) {
    // Clearing all three bits first lets the new code replace the old one: 0xA7 with code 3
    // becomes 0xA0, then 0xA3.
    change_control(static_cast<std::uint8_t>(code & control::CLOCK_SELECT), control::CLOCK_SELECT);
}

void load_trigger(std::uint16_t pattern, std::uint16_t mask) {
    ControlByte = static_cast<std::uint8_t>(ControlByte | control::TRIG); // shadow only
    latch_xd(static_cast<std::uint8_t>(pattern & 0xFF));
    // TRIG low on the port while the shadow keeps it high: the rising edge comes with the next latch.
    port_out(board_ports.port_a, static_cast<std::uint8_t>(ControlByte & ~control::TRIG));
    pulse_strobe(strobe::LATCH_CONTROL);
    latch_control();
    // The mask uses the same latch as the pattern, so it must follow the TRIG edge or it would
    // replace the pattern too early.
    latch_xd(static_cast<std::uint8_t>(mask & 0xFF));
    // Read afresh on each load; without a source, or with a value other than 2, the stretch bit is
    // cleared.
    if (trigger_duration && *trigger_duration == 2)
        set_stretch();
    else
        clear_stretch();
}

} // namespace jex
