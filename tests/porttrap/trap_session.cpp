/*
 * Turns a run directory into launch options for either build, reads back the files that the run
 * leaves there, and recognises screens of the running program. Both launchers name the same trace
 * path, so the two builds need separate RunDirs if both traces are to be kept for
 * first_difference. The readers give an empty result for a file that can not be opened, so a run
 * that wrote nothing looks the same as an empty file.
 */
#include "tests/porttrap/trap_session.h"

#include <fstream>
#include <sstream>

#include "tools/porttrap/port_trap.h"

namespace jex::porttrap_test {

e2e::LaunchOptions trapped(const std::string& program, const RunDir& run, const std::vector<std::string>& trap_args) {
    e2e::LaunchOptions o;
    o.program = JEX_PORTTRAP_PATH;
    o.directory = run.directory.string();
    o.args = trap_args;
    // The caller's arguments come first, and the program must stay last, behind the "--" that ends
    // porttrap's own options.
    for (const std::string& arg : {std::string("--trace"), run.trace().string(), std::string("--events"), run.events().string(),
                                   std::string("--"), program})
        o.args.push_back(arg);
    return o;
}

e2e::LaunchOptions simboard(const std::string& program, const RunDir& run) {
    e2e::LaunchOptions o;
    o.program = program;
    o.directory = run.directory.string();
    o.env.emplace_back("JEX_PORT_TRACE", run.trace().string());
    return o;
}

std::string read_file(const std::filesystem::path& path) {
    // Binary mode and the whole buffer keep line ends and a missing last newline visible to a byte
    // comparison.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> read_lines(const std::filesystem::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The match counts at position 0 alone: prefix "ioperm " turns "ioperm 0390 4 1" into "0390 4 1".
std::vector<std::string> events(const RunDir& run, const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& line : read_lines(run.events()))
        if (line.rfind(prefix, 0) == 0) found.push_back(line.substr(prefix.size()));
    return found;
}

bool wait_for_acquisition(e2e::TerminalSession& term, std::size_t nth) {
    return term.wait_until([&] { return e2e::occurrences(term.raw_output(), "ACQUISITION COMPLETE") >= nth; }, kTrappedTimeout);
}

bool ports_list_can_be_shown() {
    porttrap::TrapOptions options;
    // /bin/true does nothing and exits with 0, so another status means that the trap could not set
    // up the list.
    options.argv = {"/bin/true"};
    options.ports_list = "/nonexistent/ports";
    return porttrap::run_trapped(options).status == 0;
}

bool analyzer_menu_shown(const e2e::TerminalSession& term) {
    return term.row(1).ends_with("JEX LOGIC ANALYZER Rev 1.0") && term.row(16).ends_with("F10 - exit");
}

bool diagnostics_menu_shown(const e2e::TerminalSession& term) {
    return term.row(1).ends_with("JEX LOGIC ANALYZER DIAGNOSTICS Rev 1.0") && term.row(13).ends_with("F10 - exit");
}

std::string first_difference(const std::string& expected, const std::string& actual) {
    if (expected == actual) return {};
    std::istringstream a(expected), b(actual);
    std::string la, lb;
    for (int line = 1;; ++line) {
        // Both streams are read on each turn, even when one has ended, so they stay on the same
        // line number.
        bool more_a = static_cast<bool>(std::getline(a, la)), more_b = static_cast<bool>(std::getline(b, lb));
        // Reached for "a\n" against "a", which getline splits into the same lines.
        if (!more_a && !more_b) return "same lines, different bytes";
        // The end flags are compared too, because a blank last line and the end of the text both
        // leave an empty string.
        if (more_a != more_b || la != lb)
            return "line " + std::to_string(line) + ": expected \"" + (more_a ? la : "<end>") + "\", got \"" +
                   (more_b ? lb : "<end>") + "\"";
    }
}

} // namespace jex::porttrap_test
