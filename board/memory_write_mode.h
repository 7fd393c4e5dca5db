#pragma once
// Service primitive: the 8255 with port B as an output driving the sample memory. Only the
// diagnostics program links it.
namespace jex {
void memory_write_mode();
}
