#include "diagnostics/port_test.h"

#include <array>

#include "board/board_config.h"
#include "console/console.h"
#include "board/port_bus.h"

namespace jex::diagnostics {
namespace {

enum class PortAction : std::uint8_t { output, input, leave };

struct PortChoice {
    PortAction action;
    const std::uint16_t* port;
};

// Indexed by the key '1'..'8'.
const std::array<PortChoice, 8> kChoices = {{
    {PortAction::output, &board_ports.port_a},
    {PortAction::output, &board_ports.port_b},
    {PortAction::output, &board_ports.port_c},
    {PortAction::output, &board_ports.port_cntrl},
    {PortAction::input, &board_ports.port_a},
    {PortAction::input, &board_ports.port_b},
    {PortAction::input, &board_ports.port_c},
    {PortAction::leave, nullptr},
}};

void print_choices() {
    print_formatted("\n1 - output A\n");
    print_formatted("2 - output B\n");
    print_formatted("3 - output C\n");
    print_formatted("4 - output CNTRL\n");
    print_formatted("5 - input A\n");
    print_formatted("6 - input B\n");
    print_formatted("7 - input C\n");
    print_formatted("8 - exit\n");
}

// Anything but 1..8 is dropped silently, extended keys included (they have no character).
int read_choice() {
    for (;;) {
        int c = read_keystroke_char();
        if (c >= '1' && c <= '8') return c;
    }
}

// The echo shows the whole entry; only its low byte reaches the port.
void output_to(int key_char, std::uint16_t port, std::uint16_t& port_value) {
    print_formatted("\n%c - Hex value to output  ", key_char);
    read_input_hex(port_value);
    print_formatted("\n%02x to port %04x\n", port_value, port);
    port_out(port, static_cast<std::uint8_t>(port_value & 0xFF));
}

void input_from(std::uint16_t port, std::uint16_t& port_value) {
    port_value = port_in(port);
    print_formatted("\n%02x from port %04x\n", port_value, port);
}

} // namespace

void port_test() {
    // A rejected entry before anything was typed or read in this visit writes 0.
    std::uint16_t port_value = 0;
    for (;;) {
        print_choices();
        int c = read_choice();
        const PortChoice& choice = kChoices[static_cast<std::size_t>(c - '1')];
        if (choice.action == PortAction::leave) return;
        if (choice.action == PortAction::output)
            output_to(c, *choice.port, port_value);
        else
            input_from(*choice.port, port_value);
    }
}

} // namespace jex::diagnostics
