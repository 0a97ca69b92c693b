#pragma once
// Small rules the menu components share: indexed entries of scene arrays and rows of markers.
#include <vector>

#include "platform/object/object.h"
#include "platform/ui/widgets.h"

namespace menu {

// The entry at `i`, or null past either end of the array (a number the scene does not cover).
template <class T>
T* at(const std::vector<zv::Ref<T>>& v, int i) {
    return i >= 0 && i < static_cast<int>(v.size()) ? v[i].get() : nullptr;
}

inline void setAll(const std::vector<zv::Ref<zv::Object>>& v, bool active) {
    for (const auto& r : v)
        zv::setActive(r, active);
}

// Every marker off, then the one at `i` on; a number the row does not cover lights none.
inline void lightOnly(const std::vector<zv::Ref<zv::Object>>& v, int i) {
    setAll(v, false);
    if (zv::Object* o = at(v, i)) o->setActive(true);
}

// The animated panel's move-in and move-out; a missing panel is left alone.
inline void in(const zv::Ref<zv::PanelMotion>& p) {
    if (zv::PanelMotion* m = p.get()) m->moveIn();
}
inline void out(const zv::Ref<zv::PanelMotion>& p) {
    if (zv::PanelMotion* m = p.get()) m->moveOut();
}

}  // namespace menu
