// A program run on pipes instead of a terminal.
#include <cerrno>
#include <csignal>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/e2e/vterm_harness.h"

namespace jex::e2e {
namespace {

// Reads once, so after poll has reported the descriptor it does not block. End of file or a real
// error clears open; an interrupted read leaves it set and the next poll tries again.
void read_available(int fd, std::string& into, bool& open) {
    char buffer[4096];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) into.append(buffer, static_cast<std::size_t>(n));
    else if (n == 0 || errno != EINTR) open = false;
}

} // namespace

PlainRun run_without_terminal(const std::string& program, const std::string& directory, std::string_view input,
                              std::chrono::milliseconds timeout, const std::vector<std::string>& args) {
    // execv wants a null-terminated array of non-const pointers. They point into the caller's
    // strings, which stay alive through the call.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    PlainRun run;
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return run;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // A copy of in[1] left open in the child would keep its standard input from ever reaching
        // end of file.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
        if (chdir(directory.c_str()) != 0) _exit(126);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // Writing to a program that has already ended then returns an error instead of killing the
    // test process. It comes after the fork because an ignored signal stays ignored across execv.
    signal(SIGPIPE, SIG_IGN);
    if (!input.empty() && ::write(in[1], input.data(), input.size()) < 0) {
        // the program may already have ended
    }
    ::close(in[1]);

    auto deadline = std::chrono::steady_clock::now() + timeout;
    bool out_open = true, err_open = true;
    while ((out_open || err_open) && std::chrono::steady_clock::now() < deadline) {
        // poll skips an entry with a negative descriptor, so a closed stream no longer wakes the
        // loop.
        pollfd p[2] = {{out_open ? out[0] : -1, POLLIN, 0}, {err_open ? err[0] : -1, POLLIN, 0}};
        if (poll(p, 2, 20) <= 0) continue;
        if (p[0].revents) read_available(out[0], run.out, out_open);
        if (p[1].revents) read_available(err[0], run.err, err_open);
    }
    ::close(out[0]);
    ::close(err[0]);
    int raw = 0;
    // A stream still open here means the deadline passed. The program is killed and reaped, the
    // output so far is returned, and status keeps its initial value.
    if (out_open || err_open) kill(pid, SIGKILL);
    else {
        waitpid(pid, &raw, 0);
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        return run;
    }
    waitpid(pid, &raw, 0);
    return run;
}

PlainRun run_words(const std::string& command_line, std::chrono::milliseconds timeout) {
    std::vector<std::string> words;
    std::istringstream in(command_line);
    // Splits at white space only; quotes have no special meaning.
    for (std::string word; in >> word;) words.push_back(word);
    if (words.empty()) return {};
    const std::string program = words.front();
    words.erase(words.begin());
    return run_without_terminal(program, ".", {}, timeout, words);
}

} // namespace jex::e2e
