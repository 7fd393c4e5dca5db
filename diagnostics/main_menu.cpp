/*
 * Start-up runs once, then a loop redraws the option lines, reads one key and looks it up in a
 * table pairing keys with test functions. A test runs to its end inside the loop, so the menu
 * comes back only after it returns. F10 is tested before the table and has no row in it.
 */
#include "diagnostics/main_menu.h"

#include <array>

#include "board/board_config.h"
#include "board/registers.h"
#include "console/console.h"
#include "diagnostics/control_panel.h"
#include "diagnostics/diagnostics_state.h"
#include "diagnostics/extended_tests.h"
#include "diagnostics/port_test.h"
#include "diagnostics/self_tests.h"

namespace jex::diagnostics {
namespace {

struct MenuEntry {
    KeyCode key;
    void (*action)();
    bool wait_for_key; // self-tests leave their lines up until a key
};

// The option lines in draw_menu are separate text, so a new test needs a row here and a line
// there. The size is counted by hand: too few rows would leave one with key 0 and a null action.
constexpr std::array<MenuEntry, 8> kMenu = {{
    {key::F1, reset_test, true},
    {key::F2, address_count_test, true},
    {key::F3, clocks_test, true},
    {key::F4, memory_test, true},
    {key::F5, trigger_test, true},
    {key::F6, control_panel, false},
    {key::F7, port_test, false},
    {key::F8, extended_tests, true},  // beyond the option lines: the notice names it
}};

void draw_menu() {
    clear_screen();
    print_formatted("\n\t\t\tJEX LOGIC ANALYZER DIAGNOSTICS Rev 1.0\n\n");
    print_formatted("\t\t\tservice program for the %d-channel board\n", board_config.channel_count);
    print_formatted("\t\t\tchoose a test with its function key, F8 extended tests\n\n");
    print_formatted("\t\t\tF1  - reset test\n");
    print_formatted("\t\t\tF2  - address counting test\n");
    print_formatted("\t\t\tF3  - clocks test\n");
    print_formatted("\t\t\tF4  - memory test\n");
    print_formatted("\t\t\tF5  - trigger test\n");
    print_formatted("\t\t\tF6  - low level diagnostics\n");
    print_formatted("\t\t\tF7  - interface tests\n");
    print_formatted("\t\t\tF10 - exit\n");
}

} // namespace

void main_menu() {
    for (;;) {
        draw_menu();
        KeyCode k = read_key();
        if (k == key::F10) return;
        // A key without a row runs nothing, and the menu is simply drawn again.
        for (const auto& entry : kMenu) {
            if (entry.key != k) continue;
            entry.action();
            // The next pass clears the screen, so without this wait the error lines would be gone
            // before anyone could read them.
            if (entry.wait_for_key) wait_for_any_key();
            break;
        }
    }
}

void run_diagnostics(void (*attach_board)()) {
    set_start_values();
    set_trigger_duration_source(&state.trigger_clocks);
    // Reading the configuration settles the port addresses, so it comes before the board is
    // attached and set up.
    read_config();
    if (attach_board) attach_board();
    board_init();
    main_menu();
}

} // namespace jex::diagnostics
