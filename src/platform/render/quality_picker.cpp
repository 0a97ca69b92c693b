/*
 * Stores the picked graphics level as a preference and shows its mark, restoring that mark on
 * waking.
 */
#include "platform/render/quality_picker.h"

#include <algorithm>

#include "platform/render/renderer.h"
#include "platform/scene/registry.h"
#include "platform/store/keys.h"
#include "platform/store/prefs.h"

namespace zv {

int QualityPicker::chosen() const {
    // Medium unless the key declares a first-run value, the same fallback Renderer::draw uses.
    int first = 1;
    if (const KeyInfo* k = KeyRegistry::find(kGraphicsQualityKey); k && k->hasFirstRun) first = k->firstInt;
    // A stored 7 reads as 2.
    return std::clamp(Prefs::GetInt(kGraphicsQualityKey, first), 0, 2);
}

void QualityPicker::awake() {
    showMark(chosen());
}

void QualityPicker::choose(int level) {
    level = std::clamp(level, 0, 2);
    Prefs::SetInt(kGraphicsQualityKey, level);
    showMark(level);
}

void QualityPicker::showMark(int level) {
    // Null marks are skipped; a level past the list's end hides them all.
    for (size_t i = 0; i < marks.size(); ++i)
        if (Object* m = marks[i].get()) m->setActive(static_cast<int>(i) == level);
}

ZV_COMPONENT(QualityPicker) {
    ZV_FIELDS(marks);
    ZV_HANDLERS(choose);
}

}  // namespace zv
