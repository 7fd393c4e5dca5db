#pragma once
// The white-space separated words of a value change dump, read through an Input's buffer.
#include <string>
#include <string_view>

#include "jexcap/import/input.h"

namespace jexcap {

class VcdTokens {
public:
    explicit VcdTokens(Input& input) : input_(input) {}
    // The next word, valid until the next call; empty at the end of the input or on an error.
    std::string_view next();
    // Set when next() stopped on an error rather than at the end.
    const std::string& error() const { return error_; }
    std::uint64_t offset() const { return input_.bytes_read() - input_.data().size(); }

private:
    Input& input_;
    std::string error_;
};

inline bool is_vcd_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

} // namespace jexcap
