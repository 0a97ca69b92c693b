/*
 * Edits the tilt and acceleration settings. The slider and toggle handlers store one key, refresh
 * the current settings through PlayerPrefs::load and call show, which formats them into the
 * labels. start goes the other way and pushes the current values into the sliders.
 */
#include "settings/DrivingPrefs.h"

#include <cstdio>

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
// Gives null for an empty reference or an object without a Slider, so callers test the result.
zv::Slider* sliderOf(const zv::Ref<zv::Object>& r) {
    zv::Object* o = r.get();
    return o ? o->getComponent<zv::Slider>() : nullptr;
}
}  // namespace

void DrivingPrefs::start() {
    const zv::PlayerSettings& s = zv::PlayerSettings::current();
    // Their listeners store what they are set to: the values stored already (or the first-run ones).
    const float sens = s.tiltSensitivity, dead = s.tiltDeadZone;
    // Both values were copied out first because s refers to the live settings: setting this slider
    // can run setSensitivity, which reloads them before the second slider is set.
    if (zv::Slider* sl = sliderOf(sensitivity)) sl->setValue(sens);
    if (zv::Slider* sl = sliderOf(deadZone)) sl->setValue(dead);
    show();
}

void DrivingPrefs::setSensitivity(float v) {
    zv::Prefs::SetFloat(Key::tiltSensitivity, v);
    PlayerPrefs::load();
    show();
}

void DrivingPrefs::setDeadZone(float v) {
    zv::Prefs::SetFloat(Key::tiltDeadZone, v);
    PlayerPrefs::load();
    show();
}

void DrivingPrefs::toggleAuto() {
    // Flips the value now in force, not the stored one, and stores it as 1 or 0.
    zv::Prefs::SetInt(Key::autoAccelerate, zv::PlayerSettings::current().autoAccelerate ? 0 : 1);
    PlayerPrefs::load();
    show();
}

void DrivingPrefs::toggleInvert() {
    zv::Prefs::SetInt(Key::invertTilt, zv::PlayerSettings::current().invertTilt ? 0 : 1);
    PlayerPrefs::load();
    show();
}

void DrivingPrefs::show() {
    const zv::PlayerSettings& s = zv::PlayerSettings::current();
    char b[16];
    // One buffer serves both numbers: setText takes a std::string, so this text is copied before b
    // is written again.
    std::snprintf(b, sizeof b, "%.2f", static_cast<double>(s.tiltSensitivity));
    setText(sensitivityValue, b);
    // The dead zone is held as a fraction: 0.05 shows as 5%, with %% printing the single sign.
    std::snprintf(b, sizeof b, "%.0f%%", static_cast<double>(s.tiltDeadZone * 100));
    setText(deadZoneValue, b);
    setText(autoLabel, s.autoAccelerate ? "On" : "Off");
    setText(invertLabel, s.invertTilt ? "On" : "Off");
}

ZV_COMPONENT(DrivingPrefs) {
    ZV_FIELDS(sensitivity, deadZone, sensitivityValue, deadZoneValue, autoLabel, invertLabel);
    ZV_HANDLERS(setSensitivity, setDeadZone, toggleAuto, toggleInvert);
}
