/*
 * Declares two screen entry points without arguments or results.
 */
#pragma once
#include <cstdint>

namespace jex::analyzer {

void edit_trigger();
void select_clock();

} // namespace jex::analyzer
