/*
 * Defines the shared diagnostics record and restores its start values.
 */
#include "diagnostics/diagnostics_state.h"

namespace jex::diagnostics {

DiagnosticsState state = {1, 0, 0xFF};

void set_start_values() { state = {1, 0, 0xFF}; }

} // namespace jex::diagnostics
