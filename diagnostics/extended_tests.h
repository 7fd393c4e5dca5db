#pragma once
// F8, the extended tests: a technician's full check of the board. The memory by sweeps of
// solid levels, half-array rewrites, checkerboards and address patterns; counting at speed at
// every divided clock until the board stops by itself; the wrap bit far beyond 8192 clocks; the
// oscillator against the PC's own clock; and, with the loopback plug, the input channels and
// the external clock. Each part prints one line, a PASS or FAIL per part ends the screen, and
// Esc stops it at any point.
namespace jex::diagnostics {
void extended_tests();
}
