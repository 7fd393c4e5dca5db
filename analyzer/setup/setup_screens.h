#pragma once
// setup/: the screens that set up an acquisition: the trigger editor (F1) and the clock menu (F3),
// and the pattern field they and the search edit with.
#include <cstdint>

namespace jex::analyzer {

void edit_trigger();
void select_clock();

} // namespace jex::analyzer
