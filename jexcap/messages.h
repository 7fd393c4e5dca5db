#pragma once
// What jexcap tells the user on stderr: one line a message, with the input's bytes made safe.
#include <string>
#include <string_view>

namespace jexcap {

// Bytes of the input quoted for a message: at most a few dozen, then "...".
std::string excerpt(std::string_view bytes);

// Every byte outside printable ASCII as \xNN (and a backslash as \\), so that nothing a file
// holds can reach the terminal as a control sequence.
std::string escaped(std::string_view text);

// "jexcap: " and the message, escaped, on one line of stderr.
void report(std::string_view message);

// report(), then the exit status of bad input (1) or of bad usage (2).
int bad_input(std::string_view message);
int bad_usage(std::string_view message);

} // namespace jexcap
