#pragma once
// The declared signals by identifier, compact enough for millions of them: the identifiers in
// one block of text, an open-addressed index, and a few bytes a signal.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jexcap {

struct Signal {
    std::int32_t width = 1;
    std::int8_t first_channel = -1; // -1: no channel
    bool real = false;              // a real number: known, but no channel
};

class SignalTable {
public:
    // False when the identifier is already declared (the table is left as it was).
    bool add(std::string_view id, const Signal& signal);
    Signal* find(std::string_view id);
    Signal& at(std::size_t index) { return entries_[index].signal; }
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::uint64_t id_offset;
        std::uint32_t id_length;
        Signal signal;
    };
    std::string_view id_of(const Entry& e) const { return {ids_.data() + e.id_offset, e.id_length}; }
    // The slot holding id, or the empty one it would take.
    std::size_t slot_of(std::string_view id, std::uint64_t hash) const;
    void grow();

    std::string ids_;
    std::vector<Entry> entries_;
    std::vector<std::uint64_t> slots_; // entry index + 1 (0: empty) and, above, the id's hash
};

} // namespace jexcap
