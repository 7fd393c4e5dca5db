// The extended tests' run: the loopback plug question, the parts in order, the summary.
#include "diagnostics/extended_tests.h"

#include <array>

#include "console/console.h"
#include "diagnostics/extended_parts.h"

namespace jex::diagnostics {
namespace {

constexpr int kEsc = 0x1B;

struct Part {
    const char* name;
    Verdict (*run)();
    bool needs_plug;  // drives the inputs through the loopback plug
};

// The order matters: oscillator works from the runs that counting leaves behind, so counting must
// come first.
constexpr std::array<Part, 6> kParts = {{
    {"memory", memory_sweeps, false},
    {"counting", counting_at_speed, false},
    {"wrap bit", wrap_bit, false},
    {"oscillator", oscillator_frequency, false},
    {"input channels", input_channels, true},
    {"external clock", external_clock, true},
}};

enum class Plug : std::uint8_t { fitted, absent, stopped };

// y or n; Esc stops the tests before anything has run. Other keys are not an answer.
Plug ask_for_plug() {
    print_formatted("loopback plug fitted (y/n)? ");
    for (;;) {
        const int c = read_keystroke_char();
        if (c == kEsc) {
            print_formatted("\n");
            return Plug::stopped;
        }
        if (c == 'y' || c == 'Y' || c == 'n' || c == 'N') {
            const bool yes = c == 'y' || c == 'Y';
            print_formatted("%s\n", yes ? "yes" : "no");
            return yes ? Plug::fitted : Plug::absent;
        }
    }
}

// ran is checked first because an unreached part's verdict still holds its initial value, which
// equals pass.
const char* verdict_text(Verdict v, bool ran) {
    if (!ran) return "NOT RUN";
    switch (v) {
    case Verdict::pass: return "PASS";
    case Verdict::fail: return "FAIL";
    case Verdict::not_tested: return "NOT TESTED";
    case Verdict::stopped: return "STOPPED";
    }
    // Reached only by a value outside the enum.
    return "";
}

} // namespace

// The short circuit reads a key only when one is waiting, so the tests can poll this inside their
// loops.
bool esc_pressed() { return key_waiting() && read_keystroke_char() == kEsc; }

void extended_tests() {
    clear_screen();
    print_formatted("\n\t\t\tEXTENDED TESTS - Esc stops them\n\n");
    const Plug plug = ask_for_plug();
    std::array<Verdict, kParts.size()> verdicts{};
    std::array<bool, kParts.size()> ran{};
    // Esc at the question skips the whole loop, yet the summary still prints, with NOT RUN for
    // each part.
    bool stopped = plug == Plug::stopped;
    for (std::size_t i = 0; i < kParts.size() && !stopped; ++i) {
        print_formatted("%-16s", kParts[i].name);
        // The name has no newline yet; flushing shows it while the part is still running.
        flush_console();
        if (kParts[i].needs_plug && plug == Plug::absent) {
            print_formatted("not tested: no loopback plug\n");
            verdicts[i] = Verdict::not_tested;
        } else {
            verdicts[i] = kParts[i].run();
        }
        // Set for a part skipped for want of the plug too, so it reads NOT TESTED rather than NOT
        // RUN.
        ran[i] = true;
        // A failed part does not end the run; only a stopped one does. Esc during the wrap bit
        // gives STOPPED there and NOT RUN for the three parts after it.
        stopped = verdicts[i] == Verdict::stopped;
        if (stopped) print_formatted("stopped by Esc\n");
        flush_console();
    }
    print_formatted("\n");
    for (std::size_t i = 0; i < kParts.size(); ++i)
        print_formatted("\t%-16s%s\n", kParts[i].name, verdict_text(verdicts[i], ran[i]));
    print_formatted("extended tests %s - press any key\n", stopped ? "stopped" : "complete");
}

} // namespace jex::diagnostics
