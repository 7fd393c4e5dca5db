// The bus front end: the four 8255 addresses, each access one bus cycle of simulated time.
#include "platform/simboard/simboard.h"

#include <cmath>

#include "platform/simboard/board_state.h"
#include "platform/simboard/i8255.h"

namespace jex::simboard {
namespace {

// Beyond this the per-access clock counts stop meaning anything; a faster setting runs at it.
constexpr double kFastestOscillatorMhz = 100000.0;

double usable_oscillator(float mhz) {
    if (!std::isfinite(mhz) || mhz <= 0.0f)
        return 0.0;  // no clock, and no division by it
    return std::fmin(static_cast<double>(mhz), kFastestOscillatorMhz);
}

// Port C (or the 8255 mode) changed: the board reacts to its lines' edges.
void port_c_changed(SimBoardState& s, std::uint8_t before) {
    const std::uint8_t after = pins_c(s);
    const auto fell = static_cast<std::uint8_t>(before & ~after);
    const auto rose = static_cast<std::uint8_t>(~before & after);
    if ((fell & line::LATCH_CONTROL) != 0)
        latch_control_register(s, pins_a(s));
    if ((fell & line::LATCH_XD) != 0)
        s.xd = pins_a(s);
    if ((rose & line::SELF) != 0 && s.loopback_plug)
        external_edge(s);
    if (((rose | fell) & line::SELF) != 0)
        self_edge(s, (rose & line::SELF) != 0);
}

// An open port B pin keeps what the 8255 last drove on it.
void remember_b_pins(SimBoardState& s) {
    if (i8255::b_is_output(s.ppi))
        s.b_pins_held = s.ppi.latch_b;
}

// The board drives port B with the byte whose select is low; two selects low fight, and the
// low bits win. A stuck pin of port B sits between the board and the 8255.
std::uint8_t board_drive_b(const SimBoardState& s) {
    const std::uint8_t c = pins_c(s);
    const std::uint16_t data = data_word(s);
    const std::uint16_t status = status_word(s);
    unsigned value = 0xFF;
    if ((c & line::DATA_LOW) == 0)
        value &= data & 0xFFu;
    if ((c & line::DATA_HIGH) == 0)
        value &= data >> 8;
    if ((c & line::STATUS_LOW) == 0)
        value &= status & 0xFFu;
    if ((c & line::STATUS_HIGH) == 0)
        value &= status >> 8;
    const std::uint8_t lines = port_pins(s.faults, 1, static_cast<std::uint8_t>(value));
    const std::uint8_t open = s.faults.b_pins_open;
    return static_cast<std::uint8_t>((lines & ~open) | (s.b_pins_held & open));
}

} // namespace

SimBoard::SimBoard(const BoardConfig& config, const BoardPorts& ports) : state_(std::make_unique<SimBoardState>()) {
    state_->port_a = ports.port_a;
    state_->port_b = ports.port_b;
    state_->port_c = ports.port_c;
    state_->port_cntrl = ports.port_cntrl;
    state_->oscillator_mhz = usable_oscillator(config.oscillator_mhz);
    state_->eight_channels = config.channel_count == 8;
}

SimBoard::~SimBoard() = default;

void SimBoard::write(std::uint16_t address, std::uint8_t value) {
    SimBoardState& s = *state_;
    bus_cycle(s);
    if (address == s.port_a) {
        s.ppi.latch_a = value;
    } else if (address == s.port_b) {
        s.ppi.latch_b = value;
        remember_b_pins(s);
    } else if (address == s.port_c) {
        const std::uint8_t before = pins_c(s);
        s.ppi.latch_c = value;
        port_c_changed(s, before);
    } else if (address == s.port_cntrl) {
        const std::uint8_t before = pins_c(s);
        i8255::write_control(s.ppi, value);
        remember_b_pins(s);
        port_c_changed(s, before);
    }
}

std::uint8_t SimBoard::read(std::uint16_t address) {
    SimBoardState& s = *state_;
    bus_cycle(s);
    if (address == s.port_a)
        return i8255::read_a(s.ppi);
    if (address == s.port_b)
        return i8255::b_is_output(s.ppi) ? s.ppi.latch_b : board_drive_b(s);
    if (address == s.port_c)
        return i8255::read_c(s.ppi);
    return 0xFF;  // the control port and foreign addresses
}

void SimBoard::mask_interrupts(bool masked) { state_->interrupts_masked = masked; }
void SimBoard::fit_loopback_plug(bool fitted) { state_->loopback_plug = fitted; }
std::uint64_t SimBoard::now_ns() { return state_->now_ns; }
void SimBoard::idle(std::uint64_t ns) { let_time_pass(*state_, ns); }

bool SimBoard::inject(const Fault& fault) {
    if (!fault_is_valid(fault))
        return false;
    add_fault(state_->faults, fault);
    return true;
}
void SimBoard::clear_faults() { state_->faults = FaultMasks{}; }

std::uint64_t SimBoard::elapsed_ns() const { return state_->now_ns; }
std::uint16_t SimBoard::status_word() const { return simboard::status_word(*state_); }
std::uint8_t SimBoard::control_register() const { return control_lines(*state_); }
std::uint8_t SimBoard::port_c() const { return state_->ppi.latch_c; }
std::uint16_t SimBoard::memory_word(int address) const { return memory_read(*state_, address & kAddressMask); }
std::uint8_t SimBoard::xd_register() const { return xd_lines(*state_); }
std::uint8_t SimBoard::pattern_register() const { return pattern_lines(*state_); }
std::uint8_t SimBoard::mode_word() const { return state_->ppi.mode; }
std::uint64_t SimBoard::next_timer_ns() const { return state_->next_timer_ns; }

} // namespace jex::simboard
