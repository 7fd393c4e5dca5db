/*
 * Finds signals by identifier through a linearly probed index, whose slots pair the upper half of
 * a hash with an entry number. Adding first rules out a duplicate, then secures memory within the
 * bound, and only then writes the index, the text and the entry, so a refusal keeps the contents
 * as they were. Nothing is ever removed, which lets a probe stop at the first empty slot.
 */
#include "jexcap/import/signal_table.h"

#include <algorithm>
#include <cstring>

namespace jexcap {
namespace {

std::uint64_t hash_of(std::string_view id) {
    std::uint64_t h = 1469598103934665603ull; // FNV-1a
    for (char c : id) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h ^ (h >> 29);
}

// The index is kept at most three quarters full.
bool index_full(std::size_t entries, std::size_t slots) { return (entries + 1) * 4 > slots * 3; }

} // namespace

// The low half of a slot holds the entry index plus one, so a taken slot is never 0, whatever its
// hash bits.
constexpr std::uint64_t kIndexBits = 0xFFFFFFFFull;

// Needs a non-empty index with at least one free slot, or the loop would not end. The size is a
// power of two, so the mask wraps the probe.
std::size_t SignalTable::slot_of(std::string_view id, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    const std::uint64_t tag = hash & ~kIndexBits;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint64_t held = slots_[slot];
        if (held == 0) return slot;
        if ((held & ~kIndexBits) == tag && id_of(entries_[(held & kIndexBits) - 1]) == id) return slot;
    }
}

// The mask changes with the size, so each entry is placed anew.
void SignalTable::grow() {
    slots_.assign(slots_.empty() ? 64 : slots_.size() * 2, 0);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const std::uint64_t hash = hash_of(id_of(entries_[i]));
        slots_[slot_of(id_of(entries_[i]), hash)] = (hash & ~kIndexBits) | (i + 1);
    }
}

bool SignalTable::reserve_one(std::size_t id_size) {
    if (id_size > kBlock) return false;
    // An identifier never spans two blocks; the rest of the old block stays unused.
    const bool new_block = block_used_ + id_size > kBlock;
    const std::size_t blocks = (blocks_.size() + (new_block ? 1 : 0)) * kBlock;
    // While the index grows, the old one and the new one are both held.
    const bool rebuild = index_full(entries_.size(), slots_.size());
    const std::size_t slots = rebuild ? std::max<std::size_t>(slots_.size() * 2, 64) : slots_.size();
    const std::size_t index_bytes = (slots + (rebuild ? slots_.size() : 0)) * sizeof(std::uint64_t);
    const std::size_t held = entries_.capacity() * sizeof(Entry);
    if (blocks + index_bytes + held > max_bytes_) return false;
    // The entries grow by doubling, or as far as the bound lets them; the old ones are held
    // while they are copied.
    if (entries_.size() == entries_.capacity()) {
        const std::size_t room = (max_bytes_ - blocks - index_bytes - held) / sizeof(Entry);
        const std::size_t grown = std::min(std::max<std::size_t>(entries_.capacity() * 2, 64), room);
        if (grown <= entries_.size()) return false;
        entries_.reserve(grown);
    }
    if (new_block) {
        blocks_.push_back(std::make_unique<char[]>(kBlock));
        block_used_ = 0;
    }
    return true;
}

SignalTable::Added SignalTable::add(std::string_view id, const Signal& signal) {
    if (find(id)) return Added::duplicate;
    if (!reserve_one(id.size())) return Added::full;
    if (index_full(entries_.size(), slots_.size())) grow();
    const std::uint64_t hash = hash_of(id);
    // Looked up only after grow(), which moves the slots.
    const std::size_t slot = slot_of(id, hash);
    // Position 5 of block 2 gives 2 * 1048576 + 5 = 2097157, which id_of() splits again.
    const auto offset = static_cast<std::uint32_t>(((blocks_.size() - 1) << kBlockBits) + block_used_);
    std::memcpy(blocks_.back().get() + block_used_, id.data(), id.size());
    block_used_ += id.size();
    id_bytes_ += id.size();
    entries_.push_back({offset, static_cast<std::uint32_t>(id.size()), signal});
    slots_[slot] = (hash & ~kIndexBits) | entries_.size();
    return Added::added;
}

Signal* SignalTable::find(std::string_view id) {
    if (slots_.empty()) return nullptr;
    const std::uint64_t held = slots_[slot_of(id, hash_of(id))];
    return held == 0 ? nullptr : &entries_[(held & kIndexBits) - 1].signal;
}

} // namespace jexcap
