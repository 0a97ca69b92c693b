#pragma once
// Weak handles: a slot index and the generation the slot had when the handle was taken.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace zv {

struct Handle {
    uint32_t slot = 0;  // slot 0 is never used, so a default handle is null
    uint32_t gen = 0;
    bool operator==(const Handle&) const = default;
};

// The components of a type that are enabled, in the order they were enabled: a type asked for every
// frame keeps such a list as they come and go instead of searching all objects. Room is made once,
// so enabling one allocates nothing after.
inline void trackEnabled(std::vector<Handle>& list, Handle h) {
    if (list.capacity() == 0) list.reserve(256);
    list.push_back(h);
}
inline void untrackEnabled(std::vector<Handle>& list, Handle h) {
    std::erase(list, h);
}

// Slot table of raw pointers; a freed slot bumps its generation so old handles read as missing.
template <class T>
class SlotTable {
  public:
    SlotTable() { slots_.push_back({nullptr, 1}); }

    Handle add(T* p) {
        uint32_t s;
        if (!free_.empty()) {
            s = free_.back();
            free_.pop_back();
        } else {
            s = static_cast<uint32_t>(slots_.size());
            slots_.push_back({nullptr, 1});
        }
        slots_[s].ptr = p;
        return {s, slots_[s].gen};
    }
    void remove(Handle h) {
        if (h.slot == 0 || h.slot >= slots_.size() || slots_[h.slot].gen != h.gen) return;
        slots_[h.slot].ptr = nullptr;
        slots_[h.slot].gen++;
        free_.push_back(h.slot);
    }
    T* get(Handle h) const {
        if (h.slot == 0 || h.slot >= slots_.size()) return nullptr;
        const Slot& s = slots_[h.slot];
        return s.gen == h.gen ? s.ptr : nullptr;
    }
    size_t capacity() const { return slots_.size(); }

  private:
    struct Slot {
        T* ptr;
        uint32_t gen;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

}  // namespace zv
