#pragma once
// Helpers for the diagnostics tests: golden screens, the lines a test printed, port writes.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/board_config.h"
#include "platform/ports/trace_bus.h"

namespace jex::testing {

inline std::string golden_path(const std::string& name) { return "tests/diagnostics/golden/" + name; }

// The non-empty lines of a screen text, in order.
inline std::vector<std::string> screen_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// The values written to one port, in order.
inline std::vector<int> writes_to(const std::vector<ports::TraceEntry>& trace, std::uint16_t port) {
    std::vector<int> values;
    for (const auto& e : trace)
        if (e.kind == ports::Access::write && e.address == port) values.push_back(e.value);
    return values;
}

} // namespace jex::testing
