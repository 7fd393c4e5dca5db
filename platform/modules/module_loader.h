#pragma once
// modules/: the adapters to large outside libraries (the decoder library and its Python, cairo,
// the device library) are shared modules, opened only when the user first asks for what they
// do, so that every other run starts without those libraries.
//
// A module is lib<name>.so in the module folder: beside the program's own folder
// (bin/../lib/jexlogic, as installed and as built), else the folder the build installs to.
#include <string>

namespace jex::modules {

// The address of `entry` in module `name`, opening the module on the first call of the process
// (later calls answer from what the first found). nullptr with a one-line reason when the
// module is missing, does not open, lacks the entry, or modules are refused. `global` makes
// the module's libraries visible to what they load in turn (an embedded interpreter's own
// extension modules need that).
void* module_entry(const char* name, const char* entry, bool global, std::string& reason);

// A module's table of functions: its entry takes no arguments and returns the table, whose
// first field, `version`, must be the one the program was built with. nullptr with the reason
// otherwise.
template <class Table>
const Table* module_table(const char* name, const char* entry, bool global, int version, std::string& reason) {
    void* address = module_entry(name, entry, global, reason);
    if (!address) return nullptr;
    const Table* table = reinterpret_cast<const Table* (*)()>(address)();
    if (!table || table->version != version) {
        reason = std::string("lib") + name + ".so is of another build";
        return nullptr;
    }
    return table;
}

// From here on no module opens: each answers with `reason`. For runs that keep a right the
// user's own code must not reach.
void refuse_modules(const char* reason);
// The reason given to refuse_modules, or empty while modules may open.
std::string modules_refused();

// Looks in `folder` first (programs outside the build tree's layout: tests, benchmarks).
void set_module_folder(const std::string& folder);

} // namespace jex::modules
