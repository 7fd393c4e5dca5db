#pragma once
// Internal to the simulated board: where the signal source's runs of constant input end.
#include <cstdint>

namespace jex::simboard {

// The first time after t_ns at which any input channel may change; signal_inputs is constant
// on [t_ns, next_signal_change(t_ns)).
std::uint64_t next_signal_change(std::uint64_t t_ns);

} // namespace jex::simboard
