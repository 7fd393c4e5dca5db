#pragma once
#include <cstddef>
#include <cstdint>

namespace jex::analyzer {

void file_menu();
void save_capture(const char* name);
void load_capture(const char* name);
// Writes data as the whole file name, the way a capture is saved: never a partial file.
bool save_file_bytes(const char* name, const std::uint8_t* data, std::size_t size);

} // namespace jex::analyzer
