#include "platform/hardware/ports_list.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jex::hardware {
namespace {

PortsVerdict refused(const char* format, ...) {
    PortsVerdict verdict{false, {}};
    va_list args;
    va_start(args, format);
    std::vsnprintf(verdict.reason, sizeof verdict.reason, format, args);
    va_end(args);
    return verdict;
}

// Why a folder or the list itself does not count, or nullptr when it does.
const char* ownership_problem(const struct stat& info) {
    if (info.st_uid != 0) return "NOT OWNED BY ROOT";
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "WRITABLE BY OTHERS THAN ROOT";
    return nullptr;
}

const char* open_problem(int error, bool folder) {
    switch (error) {
    case ENOENT: return "MISSING";
    case EACCES: return "CAN NOT BE READ";
    case ENOTDIR: return folder ? "NOT A FOLDER" : "CAN NOT BE OPENED";
    case ELOOP: return "A SYMBOLIC LINK";
    default: return "CAN NOT BE OPENED";
    }
}

// A folder opened for looking up names only, after checking it: its descriptor, or -1 with
// problem set.
int open_folder(int parent, const char* name, const char*& problem) {
    const int fd = ::openat(parent, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        problem = open_problem(errno, true);
        return -1;
    }
    struct stat info {};
    problem = ::fstat(fd, &info) != 0 ? "CAN NOT BE READ" : !S_ISDIR(info.st_mode) ? "NOT A FOLDER" : ownership_problem(info);
    if (!problem) return fd;
    ::close(fd);
    return -1;
}

std::string joined(std::string path, std::string_view name) {
    if (!path.ends_with('/')) path += '/';
    return path.append(name);
}

// The folder that holds the list, after it and every folder above it up to `folder` passed
// the checks: its descriptor, with shown the path of the folder; or -1 with problem set and
// shown the path of the folder at fault.
int open_folders(const char* folder, std::string_view path, std::string& shown, const char*& problem) {
    shown = folder;
    int at = open_folder(AT_FDCWD, folder, problem);
    for (std::size_t start = 0, slash; at >= 0 && (slash = path.find('/', start)) != std::string_view::npos; start = slash + 1) {
        const std::string name(path.substr(start, slash - start));
        shown = joined(shown, name);
        const int next = open_folder(at, name.c_str(), problem);
        ::close(at);
        at = next;
    }
    return at;
}

// The bytes of the list file `name` in folder `at`, or the reason it does not count.
const char* read_list_file(int at, const char* name, std::string& text) {
    const int fd = ::openat(at, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return open_problem(errno, false);
    struct stat info {};
    const char* problem = nullptr;
    if (::fstat(fd, &info) != 0) problem = "CAN NOT BE READ";
    else if (!S_ISREG(info.st_mode)) problem = "NOT A PLAIN FILE";
    else if (static_cast<std::size_t>(info.st_size) > kPortsListLimit) problem = "TOO LONG";
    else problem = ownership_problem(info);
    char buffer[4096];
    ssize_t n = 0;
    while (!problem && (n = ::read(fd, buffer, sizeof buffer)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || text.size() + static_cast<std::size_t>(n) > kPortsListLimit) problem = n < 0 ? "CAN NOT BE READ" : "TOO LONG";
        else text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return problem;
}

// The list's text, when every folder on the way and the file itself pass the checks; false with
// the reason otherwise.
bool read_list(const char* folder, std::string_view path, std::string& text, PortsVerdict& verdict) {
    std::string shown;
    const char* problem = nullptr;
    const int at = open_folders(folder, path, shown, problem);
    if (at >= 0) {
        const std::string name(path.substr(path.rfind('/') + 1));
        shown = joined(shown, name);
        problem = read_list_file(at, name.c_str(), text);
        ::close(at);
    }
    if (!problem) return true;
    verdict = refused("%s: %s", shown.c_str(), problem);
    return false;
}

enum class Line : unsigned char { blank, map, unreadable };

// "BASE SPACING" and an optional comment: the base in hex (0x allowed), the spacing in decimal.
Line parse_line(std::string line, BoardPorts& map) {
    line = line.substr(0, line.find('#'));
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) return Line::blank;
    const char* text = line.c_str() + first;
    if (!std::isxdigit(static_cast<unsigned char>(*text))) return Line::unreadable;
    char* end = nullptr;
    const unsigned long base = std::strtoul(text, &end, 16);
    if (end == text || base > 0xFFFF || (*end != ' ' && *end != '\t')) return Line::unreadable;
    text = end;
    const long spacing = std::strtol(text, &end, 10);
    if (end == text || spacing < -32768 || spacing > 32767) return Line::unreadable;
    if (std::string_view(end).find_first_not_of(" \t\r") != std::string_view::npos) return Line::unreadable;
    map = port_map(static_cast<std::uint16_t>(base), static_cast<std::int16_t>(spacing));
    return Line::map;
}

bool same(const BoardPorts& a, const BoardPorts& b) {
    return a.port_a == b.port_a && a.port_b == b.port_b && a.port_c == b.port_c && a.port_cntrl == b.port_cntrl;
}

} // namespace

PortsVerdict check_listed_ports(const BoardPorts& ports, const char* folder, const char* path) {
    std::string text;
    PortsVerdict verdict{false, {}};
    if (!read_list(folder, path, text, verdict)) return verdict;
    int unreadable_line = 0;
    std::size_t start = 0;
    for (int number = 1; start < text.size(); ++number) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        BoardPorts map{};
        const Line line = parse_line(text.substr(start, end - start), map);
        if (line == Line::map && same(map, ports)) return {true, {}};
        if (line == Line::unreadable && unreadable_line == 0) unreadable_line = number;
        start = end + 1;
    }
    const std::string shown = joined(folder, path);
    const int spacing = static_cast<std::int16_t>(ports.port_b - ports.port_a);
    if (unreadable_line > 0)
        return refused("BASE %X SPACING %d IS NOT LISTED IN %s (LINE %d UNREADABLE)", ports.port_a, spacing, shown.c_str(),
                       unreadable_line);
    return refused("BASE %X SPACING %d IS NOT LISTED IN %s", ports.port_a, spacing, shown.c_str());
}

} // namespace jex::hardware
