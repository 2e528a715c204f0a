// A page's blocks and the index of their names that keeps a look-up by name one probe,
// whatever the size of the page.
#include "engine.h"

#include <algorithm>

namespace quillcore {

namespace {
std::uint32_t nameHash(const std::string& name) {
    const std::size_t h = std::hash<std::string>{}(name);
    return std::uint32_t(h ^ (h >> 32));
}
}  // namespace

void Page::indexBlock(std::size_t position) const {
    const std::string& name = blocks[position]->name;
    const std::uint32_t h = nameHash(name);
    hashes_[position] = h;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        NameSlot& slot = slots_[i];
        if (slot.at == 0) {
            slot = {h, std::uint32_t(position + 1)};
            return;
        }
        if (slot.hash == h && blocks[slot.at - 1]->name == name) {
            duplicates_ = true;  // the first one stays
            return;
        }
    }
}

void Page::refreshIndex() const {
    // Fewer blocks than were indexed: one went by another way than removeBlock.
    if (stale_ || indexed_ > blocks.size()) {
        slots_.clear();
        indexed_ = 0;
        last_ = 0;
        stale_ = false;
        duplicates_ = false;
    }
    if (indexed_ == blocks.size()) return;
    if (blocks.size() * 2 > slots_.size()) {
        // Twice the room. The names indexed so far are all different and keep their hashes:
        // they move over without a look at their blocks.
        std::size_t size = 16;
        while (size < blocks.size() * 2) size *= 2;
        std::vector<NameSlot> old(size, NameSlot{});
        old.swap(slots_);
        const std::size_t mask = size - 1;
        for (const NameSlot& entry : old) {
            if (entry.at == 0) continue;
            std::size_t i = entry.hash & mask;
            while (slots_[i].at != 0) i = (i + 1) & mask;
            slots_[i] = entry;
        }
    }
    hashes_.resize(blocks.size());
    for (; indexed_ < blocks.size(); ++indexed_) indexBlock(indexed_);
}

std::size_t Page::firstNamed(const std::string& plain) const {
    refreshIndex();
    if (slots_.empty()) return blocks.size();
    const std::uint32_t h = nameHash(plain);
    // A walk through the page (a load, a save) asks for the block after or before the last
    // one found: the hashes by position are read in order, where the table is read at random.
    // Only while no two blocks share a name is the block there the first of its name.
    if (!duplicates_)
        for (const std::size_t at : {last_ + 1, last_ - 1})
            if (at < blocks.size() && hashes_[at] == h && blocks[at]->name == plain) return last_ = at;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        const NameSlot& slot = slots_[i];
        if (slot.at == 0) return blocks.size();
        // The block is read only when the hash matches: every read of a block is a miss.
        if (slot.hash == h && blocks[slot.at - 1]->name == plain) return last_ = slot.at - 1;
    }
}

Block* Page::find(const std::string& plain) const {
    const std::size_t at = firstNamed(plain);
    return at < blocks.size() ? blocks[at].get() : nullptr;
}

std::size_t Page::positionOf(const Block& b) const {
    // An index to be made again waits for the next look-up by name: a run of deletions asks
    // about each block it deletes.
    if (stale_ || indexed_ > blocks.size()) return blocks.size();
    const std::size_t at = firstNamed(b.name);
    return at < blocks.size() && blocks[at].get() == &b ? at : blocks.size();
}

Block* Page::addBlock(std::unique_ptr<Block> b) {
    b->page = this;
    blocks.push_back(std::move(b));
    return blocks.back().get();
}

void Page::removeBlock(const Block* b) {
    blocks.erase(std::remove_if(blocks.begin(), blocks.end(), [&](auto& x) { return x.get() == b; }),
                 blocks.end());
    stale_ = true;
}

void Page::clearBlocks() {
    blocks.clear();
    stale_ = true;
}

void Page::renameBlock(Block& b, const std::string& newName) {
    b.name = newName;
    stale_ = true;
}

}  // namespace quillcore
