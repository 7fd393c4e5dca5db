/*
 * Opens shared modules by name on demand and looks up entry points in them. One process-wide
 * Loader, guarded by its lock, keeps the outcome of the first attempt for each name, success or
 * failure, together with the refusal reason and an extra search folder. A folder set after a name
 * has been tried therefore does not change that name's answer.
 */
#include "platform/modules/module_loader.h"

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace jex::modules {
namespace {

struct Opened {
    void* handle = nullptr;
    std::string reason; // why it did not open
};

// Held on first use, so that a start-up call from another file finds them made.
struct Loader {
    std::mutex lock;
    std::map<std::string, Opened> opened;
    // Empty means modules may open, so refuse_modules must not store an empty text here.
    std::string refused;
    std::string first_folder;
};

Loader& loader() {
    static Loader instance;
    return instance;
}

// The folder of the running program, from the kernel's link to it (no search path involved).
std::string program_folder() {
    char path[PATH_MAX];
    // readlink writes no terminating null, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    std::string folder(path, static_cast<std::size_t>(n));
    return folder.substr(0, folder.rfind('/'));
}

// Search order, first match first. module_entry already holds the lock when this runs, and
// std::mutex is not recursive, so first_folder is read without locking again.
std::vector<std::string> folders() {
    std::vector<std::string> list;
    if (!loader().first_folder.empty()) list.push_back(loader().first_folder);
    const std::string here = program_folder();
    if (!here.empty()) list.push_back(here + "/" JEXLOGIC_MODULE_RELATIVE_DIR);
    list.emplace_back(JEXLOGIC_MODULE_INSTALL_DIR);
    return list;
}

Opened open_module(const std::string& name, bool global) {
    Opened result;
    const std::string file = "lib" + name + ".so";
    // NODELETE: the module's libraries register exit handlers of their own.
    const int mode = RTLD_NOW | RTLD_NODELETE | (global ? RTLD_GLOBAL : RTLD_LOCAL);
    for (const std::string& folder : folders()) {
        const std::string path = folder + "/" + file;
        // Only an absent file moves the search on; one that is there but fails to load ends it,
        // and its own error is reported.
        if (access(path.c_str(), F_OK) != 0) continue;
        result.handle = dlopen(path.c_str(), mode);
        if (result.handle) return result;
        // dlerror clears its message once read, so it is called once and the result kept.
        const char* why = dlerror();
        result.reason = file + " does not open: " + (why ? why : "unknown error");
        return result;
    }
    result.reason = file + " is not installed";
    return result;
}

} // namespace

void* module_entry(const char* name, const char* entry, bool global, std::string& reason) {
    Loader& l = loader();
    const std::lock_guard<std::mutex> guard(l.lock);
    // Tested before the cache, so a module that is already open is refused too.
    if (!l.refused.empty()) {
        reason = l.refused;
        return nullptr;
    }
    auto found = l.opened.find(name);
    if (found == l.opened.end()) found = l.opened.emplace(name, open_module(name, global)).first;
    if (!found->second.handle) {
        reason = found->second.reason;
        return nullptr;
    }
    void* address = dlsym(found->second.handle, entry);
    if (!address) reason = std::string("lib") + name + ".so has no " + entry;
    return address;
}

void refuse_modules(const char* reason) {
    Loader& l = loader();
    const std::lock_guard<std::mutex> guard(l.lock);
    l.refused = reason && *reason ? reason : "modules are refused";
}

std::string modules_refused() {
    Loader& l = loader();
    const std::lock_guard<std::mutex> guard(l.lock);
    return l.refused;
}

void set_module_folder(const std::string& folder) {
    Loader& l = loader();
    const std::lock_guard<std::mutex> guard(l.lock);
    l.first_folder = folder;
}

} // namespace jex::modules
