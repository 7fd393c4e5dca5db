/*
 * Holds the process's one libsigrok context and a short memory of its log. find_driver obtains the
 * context through library_context, which installs the log callback and starts the library on first
 * use. From then on keep_message stores warnings and errors, which callers clear with
 * forget_messages before an operation and read with recent_messages after it fails.
 */
#include "platform/sigrok/sr_library.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <deque>
#include <mutex>
#include <set>

namespace jex::sigrok {
namespace {

constexpr std::size_t kKeptMessages = 16;

struct Library {
    // Guards `messages`.
    std::mutex lock;
    sr_context* context = nullptr;
    std::string failure;
    std::set<const sr_dev_driver*> initialised;
    std::deque<std::string> messages;
};

Library& library() {
    static Library instance;
    return instance;
}

int keep_message(void* data, int level, const char* format, va_list args) {
    (void)data;
    // Higher levels are more verbose, so this lets errors and warnings through and drops the rest.
    if (level > SR_LOG_WARN) return SR_OK;
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    Library& l = library();
    // Taken after formatting, so the lock is held only while the queue changes. The 17th message
    // pushes out the oldest.
    const std::lock_guard<std::mutex> guard(l.lock);
    l.messages.emplace_back(text);
    if (l.messages.size() > kKeptMessages) l.messages.pop_front();
    return SR_OK;
}

} // namespace

sr_context* library_context(std::string& reason) {
    Library& l = library();
    // A failed start is remembered: later calls skip sr_init and return nullptr with the same
    // reason.
    if (!l.context && l.failure.empty()) {
        // Installed before sr_init so that messages from the start itself are kept too.
        sr_log_callback_set(keep_message, nullptr);
        sr_log_loglevel_set(SR_LOG_WARN);
        if (int result = sr_init(&l.context); result != SR_OK) {
            l.context = nullptr;
            l.failure = std::string("THE DEVICE LIBRARY DOES NOT START: ") + sr_strerror(result);
        }
    }
    if (!l.context) reason = l.failure;
    return l.context;
}

sr_dev_driver* find_driver(const std::string& name, std::string& reason) {
    sr_context* context = library_context(reason);
    if (!context) return nullptr;
    for (sr_dev_driver** driver = sr_driver_list(context); driver && *driver; ++driver) {
        if (name != (*driver)->name) continue;
        Library& l = library();
        // Each driver is initialised once per process. One that fails is not entered in the set,
        // so the next call tries it again.
        if (!l.initialised.count(*driver)) {
            if (sr_driver_init(context, *driver) != SR_OK) {
                reason = "DRIVER " + name + " DOES NOT START";
                return nullptr;
            }
            l.initialised.insert(*driver);
        }
        return *driver;
    }
    reason = "NO DRIVER " + name + " IN THE DEVICE LIBRARY";
    return nullptr;
}

bool is_logic_analyzer_driver(const sr_dev_driver* driver) {
    GArray* options = sr_dev_options(driver, nullptr, nullptr);
    if (!options) return false;
    bool found = false;
    for (guint i = 0; i < options->len && !found; ++i) found = g_array_index(options, std::uint32_t, i) == SR_CONF_LOGIC_ANALYZER;
    g_array_free(options, TRUE);
    return found;
}

void forget_messages() {
    Library& l = library();
    const std::lock_guard<std::mutex> guard(l.lock);
    l.messages.clear();
}

std::string recent_messages() {
    Library& l = library();
    const std::lock_guard<std::mutex> guard(l.lock);
    std::string text;
    for (const std::string& message : l.messages) text += message + "\n";
    return text;
}

std::uint64_t now_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    // Widened to 64 bits before multiplying: 2 s and 5 ns give 2000000005.
    return static_cast<std::uint64_t>(t.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(t.tv_nsec);
}

} // namespace jex::sigrok
