#include "jexcap/import/signal_table.h"

namespace jexcap {
namespace {

std::uint64_t hash_of(std::string_view id) {
    std::uint64_t h = 1469598103934665603ull; // FNV-1a
    for (char c : id) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h ^ (h >> 29);
}

} // namespace

constexpr std::uint64_t kIndexBits = 0xFFFFFFFFull;

std::size_t SignalTable::slot_of(std::string_view id, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    const std::uint64_t tag = hash & ~kIndexBits;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint64_t held = slots_[slot];
        if (held == 0) return slot;
        if ((held & ~kIndexBits) == tag && id_of(entries_[(held & kIndexBits) - 1]) == id) return slot;
    }
}

void SignalTable::grow() {
    slots_.assign(slots_.empty() ? 64 : slots_.size() * 2, 0);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const std::uint64_t hash = hash_of(id_of(entries_[i]));
        slots_[slot_of(id_of(entries_[i]), hash)] = (hash & ~kIndexBits) | (i + 1);
    }
}

bool SignalTable::add(std::string_view id, const Signal& signal) {
    if ((entries_.size() + 1) * 2 > slots_.size()) grow();
    const std::uint64_t hash = hash_of(id);
    const std::size_t slot = slot_of(id, hash);
    if (slots_[slot] != 0) return false;
    entries_.push_back({ids_.size(), static_cast<std::uint32_t>(id.size()), signal});
    ids_.append(id);
    slots_[slot] = (hash & ~kIndexBits) | entries_.size();
    return true;
}

Signal* SignalTable::find(std::string_view id) {
    if (slots_.empty()) return nullptr;
    const std::uint64_t held = slots_[slot_of(id, hash_of(id))];
    return held == 0 ? nullptr : &entries_[(held & kIndexBits) - 1].signal;
}

} // namespace jexcap
