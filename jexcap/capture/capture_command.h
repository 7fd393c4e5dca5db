#pragma once
// jexcap capture: acquisitions on the board or a device, each written to a file, for scripts.
namespace jexcap {

constexpr int kExitNoTrigger = 3; // an acquisition did not end within --timeout

// The arguments after "capture".
int run_capture(int argc, char** argv);

} // namespace jexcap
