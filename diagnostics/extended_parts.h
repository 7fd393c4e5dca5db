#pragma once
// The parts of the extended tests. Each prints the rest of its one line (the caller has printed
// its name) and gives its verdict.
#include <cstdint>

namespace jex::diagnostics {

enum class Verdict : std::uint8_t { pass, fail, not_tested, stopped };

// A keystroke waiting is taken; true when it was Esc. Other keys are dropped.
bool esc_pressed();

Verdict memory_sweeps();          // extended_memory.cpp
Verdict counting_at_speed();      // extended_counting.cpp
Verdict wrap_bit();               // extended_counting.cpp
Verdict oscillator_frequency();   // extended_counting.cpp, from counting_at_speed's runs
Verdict input_channels();         // extended_inputs.cpp, loopback plug
Verdict external_clock();         // extended_inputs.cpp, loopback plug

} // namespace jex::diagnostics
