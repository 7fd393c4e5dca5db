/*
 * Works out both ways of giving signals channels side by side, by order and by trailing number,
 * and lets finish choose once all signals are known. declare must therefore have seen every signal
 * before finish changes the table and publishes the names.
 */
#include "jexcap/import/channel_map.h"

#include "jexcap/import/import_names.h"
#include "jexcap/messages.h"

namespace jexcap {

// "probe_3" gives 3 and "D04" gives 4; three or more digits, as in "x123", give -1.
int trailing_number(std::string_view name) {
    std::size_t start = name.size();
    while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
    const std::size_t digits = name.size() - start;
    if (digits == 0 || digits > 2) return -1;
    return digits == 1 ? name[start] - '0' : (name[start] - '0') * 10 + (name[start + 1] - '0');
}

int ChannelMap::declare(std::size_t index, std::string_view name, int width, bool real) {
    if (real) return -1;
    if (by_name_) {
        const int n = trailing_number(name);
        // One vector, one missing or too large number or one repeat rules out numbering for good.
        // The channels by order are still handed out below, so finish can fall back on them.
        if (width != 1 || n < 0 || n > 15 || (numbers_used_ & (1u << n))) {
            by_name_ = false;
        } else {
            numbers_used_ |= 1u << n;
            named_.push_back({index, n, std::string(name)});
        }
    }
    if (next_ >= 16) {
        if (left_out_++ == 0) first_left_out_ = name;
        return -1;
    }
    // An 8-bit vector declared when 12 is free gets channels 12..15 for its lowest four bits.
    if (next_ + width > 16) cut_name_ = name;
    const int first = next_;
    next_ = next_ + width > 16 ? 16 : next_ + width;
    name_channels(first, next_ - first, name);
    return first;
}

void ChannelMap::name_channels(int first, int width, std::string_view name) {
    for (int bit = 0; bit < width; ++bit) {
        std::string& slot = names_by_order_[static_cast<std::size_t>(first + bit)];
        slot = std::string(name);
        if (width > 1 || bit > 0) slot += "[" + std::to_string(bit) + "]";
    }
}

void ChannelMap::finish(SignalTable& table, std::vector<std::string>& notes, bool in_order) {
    const bool numbered = by_name_ && !in_order;
    if (numbered) {
        // The names by order sit in other slots: D4 declared first is in slot 0 and has to move to
        // 4.
        names_by_order_ = {};
        for (const Named& n : named_) {
            table.at(n.index).first_channel = static_cast<std::int8_t>(n.number);
            names_by_order_[static_cast<std::size_t>(n.number)] = n.name;
        }
    }
    imported_names() = names_by_order_;
    // Distinct numbers 0..15 on one-bit signals mean that none was cut or left out, so there is
    // nothing to note.
    if (numbered) return;
    if (!cut_name_.empty()) notes.push_back("signal " + excerpt(cut_name_) + " cut to the channels left");
    if (left_out_ == 1) notes.push_back("signal " + excerpt(first_left_out_) + " left out: all 16 channels are taken");
    if (left_out_ > 1)
        notes.push_back(std::to_string(left_out_) + " signals left out, from " + excerpt(first_left_out_) +
                        " on: all 16 channels are taken");
}

} // namespace jexcap
