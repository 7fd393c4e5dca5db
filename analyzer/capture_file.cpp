/*
 * These entry points return at once and touch no files.
 */
#include "analyzer/capture_file.h"

namespace jex::analyzer {
void file_menu() {}
void save_capture(const char*) {}
void load_capture(const char*) {}
} // namespace jex::analyzer
