#pragma once
// The file a save writes before it takes its name: unnamed (O_TMPFILE) where the file system
// has such files and /proc can name one later, else named TARGET.tmp-PID-N beside the target.
// A killed save leaves no unnamed file; a named one goes with the next save of the target.
#include <climits>

#include <sys/types.h>

namespace jex::capture {

struct Temporary {
    int fd = -1;
    char name[PATH_MAX] = {}; // empty while the file is unnamed
};

// An empty temporary in folder, for target, with mode as a new file gets it (the umask
// applies). False with errno set when the folder takes none.
bool create_temporary(const char* folder, const char* target, mode_t mode, Temporary& file);

// Gives an unnamed temporary a name beside target; true when it has one.
bool name_temporary(Temporary& file, const char* target);

// Makes the temporary's content appear as target, which must not exist: false, with nothing
// changed, when target exists by now (errno EEXIST) or the link fails. A named temporary's own
// name is gone afterwards.
bool link_as_new(Temporary& file, const char* target);

// Closes the descriptor and removes a named temporary.
void discard(Temporary& file);

} // namespace jex::capture
