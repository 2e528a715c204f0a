/*
 * A set of raw addresses in one open-addressed table, probed linearly from a starting slot.
 * Erasing marks a slot as removed instead of emptying it, so probes still pass over it. The used
 * count holds live entries and the filled count also holds removed marks; insertion rebuilds
 * before more than half the slots are filled, so every probe meets an empty slot and ends.
 */
#include <quillcore/pointer_set.h>

namespace quillcore {

void PointerSet::rebuild(std::size_t live) {
    // With 8 slots of 16 filled, a ninth insert rebuilds: 9 live entries give 64 slots, but 3 give
    // 16 again, merely shedding the removed marks.
    std::size_t size = 16;
    unsigned bits = 4;
    while (size < live * 4) size *= 2, ++bits;
    std::vector<std::uintptr_t> old;
    old.swap(slots_);
    slots_.assign(size, kEmpty);
    shift_ = 64 - bits;
    used_ = filled_ = 0;
    for (std::uintptr_t p : old)
        if (p != kEmpty && p != kGone) insert(reinterpret_cast<const void*>(p));
}

bool PointerSet::insert(const void* ptr) {
    if ((filled_ + 1) * 2 > slots_.size()) rebuild(used_ + 1);
    const auto p = reinterpret_cast<std::uintptr_t>(ptr);
    const std::size_t mask = slots_.size() - 1;
    std::size_t reuse = slots_.size();  // the first removed slot on the way, if any
    for (std::size_t i = home(p);; i = (i + 1) & mask) {
        const std::uintptr_t s = slots_[i];
        if (s == p) return false;
        if (s == kGone && reuse == slots_.size()) reuse = i;
        if (s == kEmpty) {
            // Reusing a removed slot leaves the filled count alone, as it was counted already.
            if (reuse == slots_.size()) {
                reuse = i;
                ++filled_;
            }
            slots_[reuse] = p;
            ++used_;
            return true;
        }
    }
}

void PointerSet::erase(const void* ptr) {
    if (slots_.empty()) return;
    const auto p = reinterpret_cast<std::uintptr_t>(ptr);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = home(p);; i = (i + 1) & mask) {
        const std::uintptr_t s = slots_[i];
        if (s == kEmpty) return;
        if (s == p) {
            slots_[i] = kGone;
            --used_;
            return;
        }
    }
}

bool PointerSet::contains(const void* ptr) const {
    if (slots_.empty()) return false;
    const auto p = reinterpret_cast<std::uintptr_t>(ptr);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = home(p);; i = (i + 1) & mask) {
        const std::uintptr_t s = slots_[i];
        if (s == p) return true;
        if (s == kEmpty) return false;
    }
}

void PointerSet::clear() {
    slots_.clear();
    shift_ = 64;
    used_ = filled_ = 0;
}

}  // namespace quillcore
