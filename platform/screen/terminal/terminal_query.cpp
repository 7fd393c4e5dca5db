#include "platform/screen/terminal/terminal_query.h"

#include "platform/screen/terminal/tmux_client.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace jex::terminal {
namespace {

constexpr std::string_view kKittyQuery = "\033_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\033\\"; // answers "ESC _ G i=31;OK ESC \"
constexpr std::string_view kOtherQueries =
    "\033[?2;1;0S" // XTSMGRAPHICS: the sixel area now, in pixels
    "\033[?2;4;0S" // XTSMGRAPHICS: the largest sixel picture
    "\033[16t"     // cell size in pixels, where window reports are allowed
    "\033[c";      // DA1
constexpr int kLargestCell = 512; // pixels; an answer beyond this is garbage

// Parses "n;n;n" up to the final byte; returns how many numbers it read.
int parse_numbers(std::string_view text, int* numbers, int max) {
    int count = 0;
    long value = -1;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
            if (value > 100000) value = 100000;
        } else if (c == ';') {
            if (count < max) numbers[count++] = static_cast<int>(value < 0 ? 0 : value);
            value = -1;
        } else {
            break;
        }
    }
    if (value >= 0 && count < max) numbers[count++] = static_cast<int>(value);
    return count;
}

// The parameters of the index'th "CSI prefix params final" reply with the given final byte.
std::string_view csi_reply(std::string_view replies, std::string_view prefix, char final_byte, int index = 0) {
    std::size_t at = 0;
    while ((at = replies.find(prefix, at)) != std::string_view::npos) {
        std::size_t begin = at + prefix.size();
        std::size_t end = begin;
        while (end < replies.size() && ((replies[end] >= '0' && replies[end] <= '9') || replies[end] == ';')) ++end;
        if (end < replies.size() && replies[end] == final_byte && index-- == 0) return replies.substr(begin, end - begin);
        at = begin;
    }
    return {};
}

std::string_view private_reply(std::string_view replies, char final_byte, int index = 0) {
    return csi_reply(replies, "\033[?", final_byte, index);
}

bool plausible_cell(int width, int height) {
    return width > 0 && height > 0 && width <= kLargestCell && height <= kLargestCell;
}

// XTSMGRAPHICS answers "? 2 ; status ; width ; height S", status 0 = success. The first answer
// is the area now (the text area, cut at the limit), the second the limit itself.
void parse_sixel_geometry(std::string_view replies, graphics::TerminalCaps& caps) {
    int now[4], limit[4];
    const bool has_now = parse_numbers(private_reply(replies, 'S', 0), now, 4) == 4 && now[0] == 2 && now[1] == 0;
    const bool has_limit = parse_numbers(private_reply(replies, 'S', 1), limit, 4) == 4 && limit[0] == 2 && limit[1] == 0;
    if (has_limit && limit[2] > 0 && limit[3] > 0) {
        caps.graphics_width = limit[2];
        caps.graphics_height = limit[3];
    }
    // The area now gives the cell size only where no better source did and the limit did not cut it.
    if (!has_now || caps.cell_width > 0 || caps.columns <= 0 || caps.rows <= 0) return;
    if (has_limit && (now[2] >= limit[2] || now[3] >= limit[3])) return;
    if (plausible_cell(now[2] / caps.columns, now[3] / caps.rows)) {
        caps.cell_width = now[2] / caps.columns;
        caps.cell_height = now[3] / caps.rows;
    }
}

long long monotonic_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

} // namespace

std::string terminal_queries(bool inside_tmux) {
    std::string queries = inside_tmux ? graphics::tmux_passthrough(std::string(kKittyQuery)) : std::string(kKittyQuery);
    queries += kOtherQueries;
    return queries;
}

bool replies_complete(std::string_view replies) {
    std::size_t at = 0;
    while ((at = replies.find("\033[?", at)) != std::string_view::npos) {
        std::size_t end = at + 3;
        while (end < replies.size() && ((replies[end] >= '0' && replies[end] <= '9') || replies[end] == ';')) ++end;
        if (end < replies.size() && replies[end] == 'c') return true;
        at += 3;
    }
    return false;
}

void parse_replies(std::string_view replies, graphics::TerminalCaps& caps) {
    caps.kitty = replies.find("\033_Gi=31;OK") != std::string_view::npos;
    int numbers[32];
    std::string_view da1 = private_reply(replies, 'c');
    int count = parse_numbers(da1, numbers, 32);
    for (int i = 1; i < count; ++i) caps.sixel = caps.sixel || numbers[i] == 4;
    // "CSI 6 ; height ; width t": the cell size, where the pixel size of the window was unknown.
    count = parse_numbers(csi_reply(replies, "\033[", 't'), numbers, 3);
    if (caps.cell_width == 0 && count == 3 && numbers[0] == 6 && plausible_cell(numbers[2], numbers[1])) {
        caps.cell_width = numbers[2];
        caps.cell_height = numbers[1];
    }
    parse_sixel_geometry(replies, caps);
}

bool is_answer_sequence(std::string_view after_csi) {
    if (after_csi.empty()) return false;
    const char final_byte = after_csi.back();
    if (after_csi.front() == '?') return final_byte == 'c' || final_byte == 'S';
    return final_byte == 't' && after_csi.rfind("6;", 0) == 0;
}

namespace {

// The length of the answer or key that starts at text[0] (an ESC), and whether it is an answer.
std::size_t escape_length(std::string_view text, bool& answer) {
    answer = false;
    if (text.size() < 2) return text.size();
    if (text[1] == '[') {
        std::size_t end = 2;
        while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7E)) ++end;
        if (end == text.size()) return end; // cut short: left as typed
        answer = is_answer_sequence(text.substr(2, end - 1));
        return end + 1;
    }
    if (text[1] == '_' || text[1] == 'P' || text[1] == ']') {
        const std::size_t st = text.find("\033\\", 2);
        if (st == std::string_view::npos) return text.size();
        answer = true;
        return st + 2;
    }
    return 1;
}

StartupRead startup_read;

} // namespace

void split_answers(std::string_view input, std::string& answers, std::string& typed) {
    for (std::size_t at = 0; at < input.size();) {
        if (input[at] != '\033') {
            typed += input[at++];
            continue;
        }
        bool answer = false;
        const std::size_t length = escape_length(input.substr(at), answer);
        (answer ? answers : typed).append(input.substr(at, length));
        at += length;
    }
}

StartupRead take_startup_read() { return std::exchange(startup_read, {}); }

namespace {

std::string read_replies(int in_fd, int timeout_ms) {
    std::string replies;
    long long deadline = monotonic_ms() + timeout_ms;
    while (!replies_complete(replies) && replies.size() < 4096) {
        long long left = deadline - monotonic_ms();
        if (left <= 0) break;
        pollfd p{in_fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
        char buffer[256];
        ssize_t n = ::read(in_fd, buffer, sizeof buffer);
        if (n <= 0) break;
        replies.append(buffer, static_cast<std::size_t>(n));
    }
    return replies;
}

void window_size(int fd, graphics::TerminalCaps& caps) {
    winsize ws{};
    if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return;
    caps.columns = ws.ws_col;
    caps.rows = ws.ws_row;
    // The pixel size may include a border: round the cell size down.
    if (ws.ws_xpixel > 0 && ws.ws_ypixel > 0 && plausible_cell(ws.ws_xpixel / ws.ws_col, ws.ws_ypixel / ws.ws_row)) {
        caps.cell_width = ws.ws_xpixel / ws.ws_col;
        caps.cell_height = ws.ws_ypixel / ws.ws_row;
    }
}

} // namespace

graphics::TerminalCaps query_terminal(int in_fd, int out_fd, int timeout_ms) {
    graphics::TerminalCaps caps;
    window_size(out_fd, caps);
    const char* tmux = std::getenv("TMUX");
    caps.tmux = tmux && *tmux;
    const char* term = std::getenv("TERM");
    if (!isatty(in_fd) || !isatty(out_fd) || !term || std::strcmp(term, "dumb") == 0) return caps;

    termios saved{};
    if (tcgetattr(in_fd, &saved) != 0) return caps;
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(in_fd, TCSANOW, &raw);
    const std::string queries = terminal_queries(caps.tmux);
    if (::write(out_fd, queries.data(), queries.size()) == static_cast<ssize_t>(queries.size())) {
        startup_read = {};
        split_answers(read_replies(in_fd, timeout_ms), startup_read.answers, startup_read.typed);
        parse_replies(startup_read.answers, caps);
    }
    tcsetattr(in_fd, TCSANOW, &saved);
    // tmux keeps the outer terminal's answers to itself: ask tmux what is outside. A kitty
    // picture goes through the passthrough to the outer terminal's top left, so only a pane
    // that starts there can use it.
    if (caps.tmux && !caps.kitty) {
        const TmuxClient client = ask_tmux_client();
        caps.kitty = client.passthrough && client.kitty && client.top_left;
    }
    return caps;
}

} // namespace jex::terminal
