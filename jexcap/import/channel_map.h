#pragma once
// Which of the 16 channels each declared signal drives. When every signal is one bit wide and
// named with a distinct number 0..15 at its end (D4, ch12, probe_3), the number is the channel;
// otherwise signals take channels in the order they are declared, a vector one channel per bit
// from its lowest. Decided as signals are declared, so that any number of them costs no more
// than their table entries.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "jexcap/import/signal_table.h"

namespace jexcap {

class ChannelMap {
public:
    // Signals in declaration order; returns the channel by order, the first of its bits (-1: none).
    int declare(std::size_t index, std::string_view name, int width, bool real);
    // Applies the mapping by name to the table where it holds, unless in_order; the notes say
    // what was left out.
    void finish(SignalTable& table, std::vector<std::string>& notes, bool in_order = false);

    // The names the channels took (the signal's name, a vector's bit as "bus[3]"); "" for none.
    // finish() also hands them to imported_names() (import_names.h).
    const std::array<std::string, 16>& channel_names() const { return names_by_order_; }

private:
    struct Named {
        std::size_t index;
        int number;
        std::string name;
    };
    void name_channels(int first, int width, std::string_view name);
    std::array<std::string, 16> names_by_order_;
    int next_ = 0;                  // the next free channel by order
    bool by_name_ = true;           // still possible
    std::uint32_t numbers_used_ = 0;
    std::vector<Named> named_;      // at most 16
    std::string cut_name_, first_left_out_;
    std::uint64_t left_out_ = 0;
};

// The number 0..99 a name ends with, or -1.
int trailing_number(std::string_view name);

} // namespace jexcap
