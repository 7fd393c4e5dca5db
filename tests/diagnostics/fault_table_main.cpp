// fault_table: every fault of the simulated board's model, which self-tests report it, what
// they show first and whether a capture shows it, with the totals of F1-F5 alone and of F1-F8,
// at 16 and at 8 channels. `./dev.sh faults` runs it. The faults are shared out to worker
// processes (the programs' state is global), one per core.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "board/board_config.h"
#include "console/console_backend.h"
#include "tests/diagnostics/capture_check.h"
#include "tests/diagnostics/fault_model.h"
#include "tests/diagnostics/self_test_runs.h"

namespace {

using namespace jex;
using namespace jex::testing;

// A default one, with all flags false, stands for a row whose worker sent nothing back, so such a
// row counts as not found in the totals.
struct Outcome {
    bool accepted = false;
    std::string reported_by;  // test names, "-" for none
    bool by_five = false, by_any = false, in_capture = false;
    std::string first_line;
};

// Relies on kSelfTests, kSelfTestNames and run.detected sharing one order. Two reporting tests
// come out joined by a comma without a space, which keeps them in one column.
std::string reporting_tests(const BoardRun& run) {
    std::string names;
    for (std::size_t i = 0; i < kSelfTests.size(); ++i)
        if (run.detected[i]) names += (names.empty() ? "" : ",") + std::string(kSelfTestNames[i]);
    return names.empty() ? "-" : names;
}

// The first test in kSelfTests order that detected the fault supplies the text; it is empty when
// none did, which decode accepts because this field comes last.
std::string first_line_shown(const BoardRun& run) {
    for (SelfTest t : kSelfTests) {
        const auto i = static_cast<std::size_t>(t);
        if (run.detected[i]) return std::string(kSelfTestNames[i]) + ": " + first_finding(t, run.lines[i]);
    }
    return "";
}

// One line per outcome: the fields separated by tabs (no field holds one).
std::string encode(std::size_t index, const Outcome& o) {
    std::ostringstream out;
    // The four bools print as adjacent digits, so a fault accepted and found only by the extended
    // tests gives "1010" if no capture shows it. decode reads them back by position, so both must
    // keep the same order.
    out << index << '\t' << o.accepted << o.by_five << o.by_any << o.in_capture << '\t' << o.reported_by << '\t'
        << o.first_line << '\n';
    return out.str();
}

// Takes one line without its newline. A line whose flags field is not exactly four characters is
// dropped, and its row is then printed as "(no result)".
void decode(const std::string& line, std::map<std::size_t, Outcome>& outcomes) {
    std::istringstream in(line);
    std::string index, flags;
    Outcome o;
    std::getline(in, index, '\t');
    std::getline(in, flags, '\t');
    std::getline(in, o.reported_by, '\t');
    std::getline(in, o.first_line);
    if (flags.size() != 4) return;
    o.accepted = flags[0] == '1';
    o.by_five = flags[1] == '1';
    o.by_any = flags[2] == '1';
    o.in_capture = flags[3] == '1';
    outcomes[std::stoul(index)] = o;
}

// Runs in a worker process. The self-tests and the capture check each get the row's fault
// separately; a refused fault shows the refusal in place of test names.
Outcome outcome_of(const FaultRow& row, screen::ScriptBackend& console) {
    const BoardRun run = run_on_fresh_board(row.fault, console);
    Outcome o;
    o.accepted = run.accepted;
    o.reported_by = run.accepted ? reporting_tests(run) : "(fault refused by the board)";
    o.by_five = run.found_by_five();
    o.by_any = run.found();
    o.first_line = first_line_shown(run);
    o.in_capture = capture_shows(row.fault, console);
    return o;
}

// Runs every row in `workers` child processes; the outcomes by row.
std::map<std::size_t, Outcome> run_rows(const std::vector<const FaultRow*>& rows, int workers, screen::ScriptBackend& console) {
    std::vector<int> pipes;
    std::vector<pid_t> children;
    // Worker w takes rows w, w + workers, w + 2 * workers and so on: with 16 workers, worker 3
    // runs rows 3, 19, 35. The stride stays the same if a pipe or fork fails, so the shares of
    // workers not started yield no outcomes.
    for (int w = 0; w < workers; ++w) {
        int fds[2];
        if (pipe(fds) != 0) break;
        // Otherwise the child would inherit a copy of any buffered table text and could print it a
        // second time.
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            for (std::size_t i = static_cast<std::size_t>(w); i < rows.size(); i += static_cast<std::size_t>(workers)) {
                const std::string line = encode(i, outcome_of(*rows[i], console));
                // Each outcome is sent as soon as it is ready, so a worker that dies early loses
                // only the rows it had not yet reported.
                if (write(fds[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(1);
            }
            // Leaves without running the exit handlers or flushing the stdio buffers copied from
            // the parent.
            _exit(0);
        }
        // The parent must drop its write end before the next fork: a copy held here or in a later
        // child would keep read from ever seeing the end of this pipe.
        close(fds[1]);
        if (pid < 0) {
            close(fds[0]);
            break;
        }
        pipes.push_back(fds[0]);
        children.push_back(pid);
    }
    std::map<std::size_t, Outcome> outcomes;
    // A read can stop in the middle of a line; the rest waits here, per pipe, until its newline
    // arrives.
    std::vector<std::string> pending(pipes.size());
    std::vector<pollfd> polls;
    for (int fd : pipes) polls.push_back({fd, POLLIN, 0});
    for (std::size_t open = pipes.size(); open > 0;) {
        if (poll(polls.data(), polls.size(), -1) < 0) break;
        for (std::size_t p = 0; p < polls.size(); ++p) {
            if (polls[p].fd < 0 || polls[p].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = read(polls[p].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(polls[p].fd);
                // poll skips negative descriptors, so a finished pipe keeps its slot and the
                // indexes into pending stay valid.
                polls[p].fd = -1;
                --open;
                continue;
            }
            pending[p].append(buffer, static_cast<std::size_t>(n));
            for (std::size_t end; (end = pending[p].find('\n')) != std::string::npos; pending[p].erase(0, end + 1))
                decode(pending[p].substr(0, end), outcomes);
        }
    }
    // Reaped only after the pipes are drained, since a child blocked on a full pipe would never
    // exit.
    for (pid_t pid : children) waitpid(pid, nullptr, 0);
    return outcomes;
}

void print_totals(int channels, const char* tests, std::size_t found, std::size_t harmful_found, std::size_t harmful,
                  std::size_t all) {
    std::printf("%d channels, %s: %zu of %zu harmful faults found (%.1f %%); %zu of %zu in all (%.1f %%)\n", channels, tests,
                harmful_found, harmful, percent(harmful_found, harmful), found, all, percent(found, all));
}

// Prints one channel count's table and its totals.
void print_table(int channels, int workers, screen::ScriptBackend& console) {
    // Set before run_rows forks, because the workers inherit the channel count through their copy
    // of the globals.
    board_config.channel_count = static_cast<std::int16_t>(channels);
    const auto rows = fault_rows_for(channels);
    const auto outcomes = run_rows(rows, workers, console);
    // The 52-wide heading spans the 50-wide name, a space and the C mark of the rows below.
    std::printf("== %d channels (C: a capture shows it)\n%-52s %-24s %s\n", channels, "fault", "reported by", "first line shown");
    std::size_t harmful = 0, five = 0, five_harmful = 0, any = 0, any_harmful = 0, shown = 0, shown_found = 0;
    std::map<std::string, int> five_missed;
    std::vector<const FaultRow*> unseen;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto it = outcomes.find(i);
        Outcome o;
        if (it != outcomes.end()) o = it->second;
        else o.reported_by = "(no result)";
        const bool harms = !harmless(*rows[i], channels);
        std::printf("%-50s %c %-24s %s\n", rows[i]->name.c_str(), o.in_capture ? 'C' : ' ', o.reported_by.c_str(),
                    o.first_line.c_str());
        harmful += harms;
        five += o.by_five;
        five_harmful += o.by_five && harms;
        any += o.by_any;
        any_harmful += o.by_any && harms;
        shown += o.in_capture;
        shown_found += o.in_capture && o.by_any;
        // Grouped by kind and, for stuck lines, level; harmless faults are counted here too.
        if (!o.by_five) ++five_missed[fault_group_name(rows[i]->fault)];
        if (!o.by_any) unseen.push_back(rows[i]);
    }
    print_totals(channels, "F1-F5", five, five_harmful, harmful, rows.size());
    print_totals(channels, "F1-F8", any, any_harmful, harmful, rows.size());
    std::printf("  a capture shows %zu of the faults; F1-F8 find %zu of those\n", shown, shown_found);
    std::printf("  F1-F5 miss:");
    for (const auto& [group, n] : five_missed) std::printf(" %s %d;", group.c_str(), n);
    std::printf("\n");
    for (const FaultRow* row : unseen) {
        // Null when the model names a test for this row, which means the run disagrees with the
        // model.
        const char* why = unseen_reason(*row, channels);
        std::printf("  not found by F1-F8: %s: %s\n", row->name.c_str(), why ? why : "(the table expects a test to find it)");
    }
    std::printf("\n");
}

} // namespace

int main() {
    const char* defaults[4] = {nullptr, nullptr, nullptr, nullptr};
    apply_config_lines(defaults);
    screen::ScriptBackend console;
    screen::install_console(&console);
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    // Between 1 and 16 workers: sysconf's -1 for an unknown count gives 1, and 64 cores give 16.
    const int workers = static_cast<int>(cores < 1 ? 1 : cores > 16 ? 16 : cores);
    print_table(16, workers, console);
    print_table(8, workers, console);
    // The console is a local object, so it is uninstalled before it goes out of scope.
    screen::install_console(nullptr);
    return 0;
}
