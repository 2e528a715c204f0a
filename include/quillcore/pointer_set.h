// A set of pointers in one open-addressed table (linear probing, removed entries marked until
// the table is made again): a look-up reads one slot, where a node-based set chased three
// pointers and allocated a node per entry. The engine's registry of live handles, which every
// call asks about the handles it is given, and the handles a load has given out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillcore {

class PointerSet {
public:
    // False when it was there already.
    bool insert(const void* p);
    void erase(const void* p);
    bool contains(const void* p) const;
    void clear();
    std::size_t size() const { return used_; }

private:
    static constexpr std::uintptr_t kEmpty = 0;
    static constexpr std::uintptr_t kGone = 1;  // no object lies at address 1
    // The handles of one 4 KB page of memory share a run of 256 slots, in the order of their
    // addresses: a walk through objects made one after another reads slots near each other.
    std::size_t home(std::uintptr_t p) const {
        const std::uint64_t run = (std::uint64_t(p >> 12) * 0x9E3779B97F4A7C15ull) >> shift_;
        return std::size_t((run ^ ((p >> 4) & 0xFF)) & (slots_.size() - 1));
    }
    // Makes the table again with room for `live` handles, at most a quarter full.
    void rebuild(std::size_t live);

    std::vector<std::uintptr_t> slots_;
    unsigned shift_ = 64;
    std::size_t used_ = 0;    // live handles
    std::size_t filled_ = 0;  // slots that are not empty: live and removed
};

}  // namespace quillcore
