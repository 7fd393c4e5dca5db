/*
 * Delivers a finished output to standard output or to a named file and turns a failure into a
 * message in error. The path "-" goes through write_stdout(), which loops over write(); any other
 * path goes to write_file_safely(), whose result picks the message.
 */
#include "jexcap/output_file.h"

#include <cerrno>
#include <algorithm>
#include <cstdint>

#include <unistd.h>

#include "analyzer/capture/capture_format.h"
#include "jexcap/progress.h"

namespace jexcap {
namespace {

// In pieces, so that a slow reader at the other end of a pipe sees progress.
bool write_stdout(std::string_view data) {
    Progress progress("writing standard output", data.size());
    const std::size_t total = data.size();
    while (!data.empty()) {
        // At most 1 MiB a call, and write() may take less than it is offered, so the loop goes on
        // from what was accepted.
        ssize_t n = ::write(STDOUT_FILENO, data.data(), std::min<std::size_t>(data.size(), 1 << 20));
        // A signal that arrives before anything is written is no failure; the same piece is tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
        progress.update(total - data.size());
    }
    return true;
}

} // namespace

bool write_output(const std::string& path, std::string_view data, std::string& error) {
    if (path == "-") {
        if (write_stdout(data)) return true;
        error = "cannot write to standard output";
        return false;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    switch (jex::capture::write_file_safely(path.c_str(), bytes, data.size(), false, jex::capture::Streams::write_through)) {
    case jex::capture::FileResult::ok: return true;
    case jex::capture::FileResult::open_failed: error = path + ": cannot create"; return false;
    case jex::capture::FileResult::write_failed: error = path + ": cannot write"; return false;
    }
    return false;
}

} // namespace jexcap
