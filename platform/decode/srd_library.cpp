// Python.h first, as Python asks of its embedders.
#include <Python.h>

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

// libsigrokdecode 0.5.3 hands out Py_True and Py_False from the decoders' has_channel() without
// a reference of their own (sigrok bug 1671, fixed after that release), so every call takes one
// from the interpreter; after some hundred decodes Python aborts. Extra references that no call
// can use up keep the two objects alive for the life of the process.
void pin_booleans() {
    constexpr Py_ssize_t kPin = Py_ssize_t{1} << 40;
    const PyGILState_STATE gil = PyGILState_Ensure();
    Py_SET_REFCNT(Py_True, Py_REFCNT(Py_True) + kPin);
    Py_SET_REFCNT(Py_False, Py_REFCNT(Py_False) + kPin);
    PyGILState_Release(gil);
}

int start_library() {
    // The decoders need only the standard library: skipping the site packages' start-up hooks
    // takes a good part off the first decode.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Py_NoSiteFlag = 1;
#pragma GCC diagnostic pop
    srd_log_callback_set(catch_log, nullptr);
    srd_log_loglevel_set(SRD_LOG_ERR);
    const int status = srd_init(nullptr);
    if (status == SRD_OK) pin_booleans();
    return status;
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
