/*
 * Brings the analyzer up in a fixed order, then alternates between drawing the menu and running
 * the action tied to the key pressed. The actions take no arguments and return nothing; they and
 * the menu meet in the shared state, so the next drawing shows a changed trigger or clock. A key
 * without an entry just causes a redraw, and F10 ends the loop before the table is consulted.
 */
#include "analyzer/main_menu.h"

#include <array>

#include "analyzer/acquire/acquisition.h"
#include "analyzer/acquire/repeat.h"
#include "analyzer/acquire/source_setup.h"
#include "analyzer/analyzer_state.h"
#include "analyzer/capture/capture_file.h"
#include "analyzer/listing/state_listing.h"
#include "analyzer/setup/setup_screens.h"
#include "analyzer/timing/timing_view.h"
#include "board/board_config.h"
#include "board/registers.h"
#include "board/sample_source.h"
#include "console/console.h"

namespace jex::analyzer {
namespace {

// Steps 1 to 2 and 2 back to 1; a larger value such as 5 also lands on 1.
void toggle_trigger_clocks() {
    state.trigger_clocks = static_cast<std::int16_t>(state.trigger_clocks + 1);
    if (state.trigger_clocks > 2) state.trigger_clocks = 1;
}

// A clock code from a capture file that the clock menu does not offer would start the board on
// a clock the menu and the views cannot name: the user chooses a clock first.
void start_acquisition() {
    if (!clock_is_offered(state.clock_code)) select_clock();
    acquire(state.trigger_pattern, state.trigger_mask, state.clock_code);
}

void start_repeat() {
    if (!clock_is_offered(state.clock_code)) select_clock();
    repeat_acquisitions();
}

struct MenuEntry {
    KeyCode key;
    void (*action)();
};

// draw_menu prints its labels separately, so a changed key needs an edit in both places. The array
// size must equal the number of entries: a spare slot would hold a null action.
constexpr std::array<MenuEntry, 9> kMenu = {{
    {key::F1, edit_trigger},
    {key::F2, toggle_trigger_clocks},
    {key::F3, select_clock},
    {key::F4, start_acquisition},
    {key::F5, show_state_listing},
    {key::F6, show_timing},
    {key::F7, file_menu},
    {key::F8, start_repeat},
    {key::F9, show_info},
}};

void draw_menu() {
    char trigger_text[10];
    char clock_text[40];
    clear_screen();
    print_formatted("\n\t\t\tJEX LOGIC ANALYZER Rev 1.0\n\n");
    // The pointer is tested before the name is asked for; with no source, or one without a name,
    // the line starts at the channel count.
    if (const SampleSource* source = installed_sample_source(); source && !source->name().empty())
        print_formatted("\t\t\t%s: %d channels, 8192 samples per capture\n", source->name().c_str(), board_config.channel_count);
    else
        print_formatted("\t\t\t%d channels, 8192 samples per capture\n", board_config.channel_count);
    print_formatted("\t\t\tfunction keys choose, Esc leaves a view\n\n");
    print_formatted("\t\t\tF1  - trigger %s\n", format_trigger(state.trigger_pattern, state.trigger_mask, trigger_text));
    print_formatted("\t\t\tF2  - trigger valid for %d clock(s)\n", state.trigger_clocks);
    print_formatted("\t\t\tF3  - clock %s\n", format_clock(state.clock_code, clock_text));
    print_formatted("\t\t\tF4  - acquire\n");
    print_formatted("\t\t\tF5  - state\n");
    print_formatted("\t\t\tF6  - timing\n");
    print_formatted("\t\t\tF7  - file\n");
    print_formatted("\t\t\tF8  - repeat\n"); // in the blank line before F9: every other line keeps its row
    print_formatted("\t\t\tF9  - INFO\n\n");
    print_formatted("\t\t\tF10 - exit\n");
}

} // namespace

void show_info() {
    clear_screen();
    print_formatted("\n\n\n\t\t\tJEX LOGIC ANALYZER\n");
    print_formatted("\t\t\t16 Channels 25 Mhz - build it for $200\n");
    print_formatted("\n\t\t\tjexlogic - an open logic analyzer project\n");
    print_formatted("\t\t\tboard and software by the jexlogic developers\n");
    print_formatted("\t\t\tbuilding and wiring: see README.md\n");
    // Holds the text on the screen, because main_menu clears it as soon as this returns.
    wait_for_any_key();
}

void main_menu() {
    for (;;) {
        draw_menu();
        KeyCode k = read_key();
        if (k == key::F10) return;
        for (const auto& entry : kMenu) {
            if (entry.key == k) {
                entry.action();
                break;
            }
        }
    }
}

void run_analyzer(void (*attach_board)()) {
    set_start_values();
    // Hands over the address and not the value, so later changes by F2 can be seen through it.
    set_trigger_duration_source(&state.trigger_clocks);
    read_config();
    update_sample_period();
    // Comes before board_init so that the port bus is installed by the time that runs; a null
    // pointer skips the step.
    if (attach_board) attach_board();
    board_init();
    prepare_source();
    main_menu();
}

} // namespace jex::analyzer
