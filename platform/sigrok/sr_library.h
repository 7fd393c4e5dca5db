#pragma once
// The device library (libsigrok) for the whole process: one context made on first use, the
// drivers it has, and what it logged lately. Its log never reaches the terminal: the adapter
// keeps the recent messages to tell the user why something failed.
#include <cstdint>
#include <string>

#include <libsigrok/libsigrok.h>

namespace jex::sigrok {

sr_context* library_context(std::string& reason);
// The named driver, initialised; nullptr with a reason for a name the library does not have.
sr_dev_driver* find_driver(const std::string& name, std::string& reason);
// Whether a driver's devices are logic analyzers (it lists the logic analyzer function).
bool is_logic_analyzer_driver(const sr_dev_driver* driver);

// The messages the library logged since the last call of forget_messages, one per line.
void forget_messages();
std::string recent_messages();

// Monotonic time in nanoseconds.
std::uint64_t now_ns();

} // namespace jex::sigrok
