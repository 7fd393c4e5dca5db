/*
 * Both bodies are empty, so a call changes and draws nothing.
 */
#include "analyzer/setup_screens.h"

namespace jex::analyzer {
void edit_trigger() {}
void select_clock() {}
} // namespace jex::analyzer
