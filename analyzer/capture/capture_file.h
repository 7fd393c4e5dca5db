#pragma once
// capture/: capture files (F7): the menu, the file's bytes, and the careful save under them.
#include <cstddef>
#include <cstdint>

namespace jex::analyzer {

void file_menu();
// Asks "enter file name (one word) : " and reads the name; false when there is none to use (Esc on an empty
// line, or a name too long to hold, which is reported).
bool ask_file_name(char (&name)[128]);
void save_capture(const char* name);
void load_capture(const char* name);
// Writes data as the whole file name with the capture's careful save (see
// capture::write_file_safely), telling the user nothing: true when the file holds the data.
bool save_file_bytes(const char* name, const std::uint8_t* data, std::size_t size);

} // namespace jex::analyzer
