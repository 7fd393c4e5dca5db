#pragma once
// The declared signals by identifier, compact enough for millions of them: the identifiers in
// blocks of text, an open-addressed index, and a few bytes a signal. Its memory is bounded:
// growth is planned, so that no allocation takes it past the bound.
#include <cstdint>
#include <memory>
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
    // max_bytes bounds what the identifiers, the entries and the index take together (below 4 GiB).
    explicit SignalTable(std::size_t max_bytes = 64u << 20) : max_bytes_(max_bytes) {}
    enum class Added { added, duplicate, full };
    // A duplicate or a full table leaves the table as it was.
    Added add(std::string_view id, const Signal& signal);
    Signal* find(std::string_view id);
    Signal& at(std::size_t index) { return entries_[index].signal; }
    std::size_t size() const { return entries_.size(); }
    std::size_t id_bytes() const { return id_bytes_; }
    std::size_t max_bytes() const { return max_bytes_; }

private:
    struct Entry {
        std::uint32_t id_offset;
        std::uint32_t id_length;
        Signal signal;
    };
    // Identifiers live in blocks that never move, so that growing takes no copy of them.
    static constexpr std::size_t kBlockBits = 20, kBlock = std::size_t{1} << kBlockBits;
    std::string_view id_of(const Entry& e) const {
        return {blocks_[e.id_offset >> kBlockBits].get() + (e.id_offset & (kBlock - 1)), e.id_length};
    }
    // The slot holding id, or the empty one it would take.
    std::size_t slot_of(std::string_view id, std::uint64_t hash) const;
    void grow();
    // Makes room for one more entry of id_size bytes within max_bytes_; false when there is none.
    bool reserve_one(std::size_t id_size);

    std::size_t max_bytes_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t block_used_ = kBlock; // bytes taken in the last block
    std::size_t id_bytes_ = 0;
    std::vector<Entry> entries_;
    std::vector<std::uint64_t> slots_; // entry index + 1 (0: empty) and, above, the id's hash
};

} // namespace jexcap
