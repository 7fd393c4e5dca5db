#include "platform/decode/srd_library.h"

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <mutex>

namespace jex::decode {
namespace {

std::mutex log_mutex;
std::string log_errors; // decoders run in the library's own threads: guarded by log_mutex

int catch_log(void*, int level, const char* format, va_list args) {
    if (level > SRD_LOG_ERR) return SRD_OK;
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    const std::lock_guard<std::mutex> lock(log_mutex);
    if (log_errors.size() < 4096) log_errors.append(line).append("\n");
    return SRD_OK;
}

int start_library() {
    srd_log_callback_set(catch_log, nullptr);
    srd_log_loglevel_set(SRD_LOG_ERR);
    return srd_init(nullptr);
}

} // namespace

bool library_started(std::string& error) {
    static const int status = start_library();
    if (status == SRD_OK) return true;
    error = std::string("the decoder library did not start: ") + srd_strerror(status);
    return false;
}

bool decoder_installed(const std::string& id) {
    GSList* paths = srd_searchpaths_get();
    bool found = false;
    for (GSList* l = paths; l && !found; l = l->next) {
        std::error_code ec;
        const std::filesystem::path dir = std::filesystem::path(static_cast<const char*>(l->data)) / id;
        found = std::filesystem::is_regular_file(dir / "pd.py", ec) && std::filesystem::is_regular_file(dir / "__init__.py", ec);
    }
    g_slist_free_full(paths, g_free);
    return found;
}

std::string take_library_errors() {
    const std::lock_guard<std::mutex> lock(log_mutex);
    std::string errors;
    errors.swap(log_errors);
    return errors;
}

} // namespace jex::decode
