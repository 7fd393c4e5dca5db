/*
 * Runs two modal console screens that change the acquisition settings in the shared state. The
 * trigger editor works on a local copy of pattern and mask and stores both after Enter. The clock
 * menu prepares the source, prints the choices, then waits for a function key, and a valid choice
 * is stored before the source and the sample period are brought up to date.
 */
#include "analyzer/setup/setup_screens.h"

#include <array>

#include "analyzer/acquire/board_source.h"
#include "analyzer/acquire/source_setup.h"
#include "analyzer/analyzer_state.h"
#include "analyzer/setup/pattern_field.h"
#include "board/registers.h"
#include "console/console.h"

namespace jex::analyzer {
namespace {

// Shared by the bit numbers on row 4 and the digits on row 5, which keeps each number above its
// bit.
constexpr int kFieldColumn = 34;
constexpr int kFieldRow = 5;

struct ClockChoice {
    std::uint8_t scan;
    std::int16_t code;
};

constexpr std::array<ClockChoice, 6> kClockChoices = {{
    {key::scan(key::F1), clock_code::DIV2},
    {key::scan(key::F2), clock_code::DIV4},
    {key::scan(key::F3), clock_code::DIV8},
    {key::scan(key::F4), clock_code::DIV16},
    {key::scan(key::F5), clock_code::DIV32},
    {key::scan(key::F6), clock_code::EXTERNAL},
}};

} // namespace

// Enter is the only way out: there is no cancel, every digit typed counts.
void edit_trigger() {
    // Eight digits, one blank and the terminator fill the 10 characters.
    char text[10];
    clear_screen();
    print_formatted("\n\t\t    JEX LOGIC ANALYZER TRIGGER SELECTION\n");
    move_cursor(kFieldColumn, 4);
    print_formatted("7654 3210");
    move_cursor(kFieldColumn, kFieldRow);
    print_formatted("%s", format_trigger(state.trigger_pattern, state.trigger_mask, text));
    PatternField field = pattern_field(state.trigger_pattern, state.trigger_mask, 8, kFieldColumn, kFieldRow);
    edit_pattern_field(field);
    state.trigger_pattern = field.pattern;
    state.trigger_mask = field.mask;
}

// On a device the texts are the rates it sets; a device without an external clock says so on
// the F6 line, and F6 then keeps the clock there was.
void select_clock() {
    char text[40];
    SampleSource& source = acquisition_source();
    // An installed source is connected ahead of the external clock query and the rate texts below.
    if (installed_sample_source()) connect_source(source);
    const bool external = source.has_external_clock();
    clear_screen();
    print_formatted("\n\t\t\tJEX LOGIC ANALYZER CLOCK SELECTION\n");
    // Every line reuses text, so each is printed before the next format_clock call overwrites it.
    print_formatted("\n\t\t\tF1 - %s\n", format_clock(clock_code::DIV2, text));
    print_formatted("\t\t\tF2 - %s\n", format_clock(clock_code::DIV4, text));
    print_formatted("\t\t\tF3 - %s\n", format_clock(clock_code::DIV8, text));
    print_formatted("\t\t\tF4 - %s\n", format_clock(clock_code::DIV16, text));
    print_formatted("\t\t\tF5 - %s\n", format_clock(clock_code::DIV32, text));
    print_formatted("\t\t\tF6 - %s%s\n", format_clock(clock_code::EXTERNAL, text), external ? "" : " - none on this device");
    for (;;) {
        // Keys are compared by scan code alone; one that is not in the table just leads to the
        // next read.
        std::uint8_t scan = key::scan(read_key());
        for (const auto& choice : kClockChoices) {
            if (choice.scan != scan) continue;
            if (choice.code == clock_code::EXTERNAL && !external) {
                // Returning here leaves the menu before clock_code is touched.
                report_source_failure("\nTHIS DEVICE HAS NO EXTERNAL CLOCK");
                return;
            }
            // The two calls below take no argument, so the new code has to be in state before they
            // run.
            state.clock_code = choice.code;
            follow_source_clock();
            update_sample_period();
            return;
        }
    }
}

} // namespace jex::analyzer
