#pragma once
// The names of a save's temporary files, and the removal of those that a killed save left.
#include <cstddef>

#include <sys/types.h>

namespace jex::capture {

// "TARGET.tmp-PID-SERIAL" for this process; false when it does not fit in size.
bool temporary_name(const char* target, unsigned serial, char* buffer, std::size_t size);

// Removes the regular files of user in folder that are named like a temporary of base
// (base.tmp-PID-SERIAL) for a PID that no longer runs. A running save's file is left alone.
void remove_dead_temporaries(const char* folder, const char* base, uid_t user);

} // namespace jex::capture
