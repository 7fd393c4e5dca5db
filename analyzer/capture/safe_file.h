#pragma once
// Whole-file writes and bounded reads that behave like opening the name for writing or reading,
// without ever blocking on a pipe or a terminal. Free of the console, for every tool that saves.
#include <cstddef>
#include <cstdint>

#include <sys/stat.h>
#include <sys/types.h>

namespace jex::capture {

enum class FileResult : std::uint8_t {
    ok,
    open_failed,  // nothing was written or read; an existing file is untouched
    write_failed, // a replaced file is untouched; a file written in place may hold part of the data
};

// How a save treats the file it opened for writing.
enum class SaveMethod : std::uint8_t {
    refuse,   // a pipe, socket or terminal: nothing sensible to store, and it could block
    in_place, // devices, and files a replacement would change (hard links, owner, locked folder)
    replace,  // a new file beside it, renamed over it: a failure or a kill never leaves a part
};

// The rule behind write_file_safely, on what fstat says of the opened name: a regular file is
// replaced only when that keeps everything a write through it would keep, that is when it has
// one link, belongs to user, carries no extended attributes (ACLs, security labels: a new file
// would not have them) and its folder takes a new file.
struct SaveTarget {
    bool terminal;
    bool extended_attributes;
    bool folder_writable;
};
SaveMethod choose_save_method(const struct stat& opened, const SaveTarget& target, uid_t user);

// What a save does with a pipe, socket or terminal: the analyzer refuses them (a capture there
// is lost, and the save could wait for ever); a converter's output may go to them.
enum class Streams : std::uint8_t { refuse, write_through };

// Writes data as the whole content of name. Succeeds exactly where opening name for writing
// would; symbolic links are followed (a dangling one gets its target created), the file keeps
// its mode, owner and links. sync forces the data to the disk before the save counts as done.
// Temporary files of saves killed earlier (NAME.tmp-PID-N of a process that no longer runs)
// are removed on the next save of NAME.
FileResult write_file_safely(const char* name, const std::uint8_t* data, std::size_t size, bool sync,
                             Streams streams = Streams::refuse);

// Reads at most capacity bytes from the start of name into buffer; size gets the count read
// (a short count for a short file or a read error). A directory, pipe, socket or terminal counts
// as an open failure and is never waited on; other devices are read.
FileResult read_file_prefix(const char* name, std::uint8_t* buffer, std::size_t capacity, std::size_t& size);

} // namespace jex::capture
