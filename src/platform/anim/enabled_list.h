#pragma once
// The enabled players of one kind (animators, clip players), in the order they were enabled, and a
// pass over them. Raw pointers are safe: the engine disables a component before it destroys it, and
// onDisable takes it out. One disabled during a pass leaves a null, swept when the pass ends, so no
// other is skipped; one enabled during a pass is first played in the next.
#include <algorithm>
#include <vector>

namespace zv {

template <class T>
class EnabledList {
  public:
    void add(T* p) {
        if (list_.capacity() == 0) list_.reserve(64);
        list_.push_back(p);
    }
    void remove(T* p) {
        auto it = std::find(list_.begin(), list_.end(), p);
        if (it == list_.end()) return;
        if (inPass_) {
            *it = nullptr;
            holes_ = true;
        } else {
            list_.erase(it);
        }
    }
    template <class F>
    void pass(F&& play) {
        inPass_ = true;
        const size_t n = list_.size();
        for (size_t i = 0; i < n; ++i)
            if (T* p = list_[i]) play(p);
        inPass_ = false;
        if (holes_) {
            std::erase(list_, nullptr);
            holes_ = false;
        }
    }

  private:
    std::vector<T*> list_;
    bool inPass_ = false;
    bool holes_ = false;
};

}  // namespace zv
