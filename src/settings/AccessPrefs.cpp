/*
 * Backs three accessibility settings with stored preferences. Each change writes one key, calls
 * PlayerPrefs::load to bring the current settings up to date, and ends in show. That order
 * matters, because show reads zv::PlayerSettings and not the store.
 */
#include "settings/AccessPrefs.h"

#include <algorithm>
#include <string>

#include "core/SaveKeys.h"
#include "platform/input/player_settings.h"
#include "platform/scene/registry.h"
#include "platform/store/prefs.h"
#include "platform/ui/widgets.h"
#include "settings/PlayerPrefs.h"

namespace {
void setText(const zv::Ref<zv::Object>& r, const std::string& s) {
    if (zv::Object* o = r.get())
        if (auto* t = o->getComponent<zv::Text>()) t->text = s;
}
}  // namespace

void AccessPrefs::start() {
    show();
}

void AccessPrefs::stepText(int by) {
    // Clamped before the step as well as after it: a stored 300 counts as 200, so one step down
    // gives 175 instead of staying at the limit.
    int now = std::clamp(zv::Prefs::GetInt(Key::textSize, Key::textSize.firstRun), 75, 200);
    zv::Prefs::SetInt(Key::textSize, std::clamp(now + by, 75, 200));
    PlayerPrefs::load();
    show();
}

void AccessPrefs::biggerText() {
    stepText(25);
}

void AccessPrefs::smallerText() {
    stepText(-25);
}

void AccessPrefs::toggleContrast() {
    zv::Prefs::SetInt(Key::highContrast, zv::PlayerSettings::current().highContrast ? 0 : 1);
    PlayerPrefs::load();
    show();
}

void AccessPrefs::toggleMotion() {
    zv::Prefs::SetInt(Key::reduceMotion, zv::PlayerSettings::current().reduceMotion ? 0 : 1);
    PlayerPrefs::load();
    show();
}

void AccessPrefs::show() {
    const zv::PlayerSettings& s = zv::PlayerSettings::current();
    // The cast drops the fraction, so 0.5 is added to round to the nearest percent: 124.99 prints
    // as 125%.
    setText(textSizeLabel, std::to_string(static_cast<int>(s.textScale * 100 + 0.5f)) + "%");
    setText(contrastLabel, s.highContrast ? "On" : "Off");
    setText(motionLabel, s.reduceMotion ? "On" : "Off");
}

ZV_COMPONENT(AccessPrefs) {
    ZV_FIELDS(textSizeLabel, contrastLabel, motionLabel);
    ZV_HANDLERS(biggerText, smallerText, toggleContrast, toggleMotion);
}
