#pragma once
#include <cstdint>

namespace jex::analyzer {

void file_menu();
void save_capture(const char* name);
void load_capture(const char* name);

} // namespace jex::analyzer
