/*
 * Moves the player's settings between the store and the engine. load() fills a local copy,
 * starting from the defaults, and hands it over whole at the end, so the engine never sees
 * half-read settings. saveBindings() goes the other way, for the control bindings only.
 */
#include "settings/PlayerPrefs.h"

#include <algorithm>

#include "core/SaveKeys.h"
#include "platform/input/player_settings.h"
#include "platform/store/prefs.h"

static_assert(sizeof(Key::keysOf) / sizeof(Key::keysOf[0]) == zv::InputState::kControls,
              "a stored binding for every control");

void PlayerPrefs::load() {
    zv::PlayerSettings s = zv::PlayerSettings::defaults();
    for (int c = 0; c < zv::InputState::kControls; ++c)
        if (zv::Prefs::HasKey(*Key::keysOf[c]))  // a text naming no input keeps the default
            zv::parseBindingText(zv::Prefs::GetString(*Key::keysOf[c]), s.bindings[c]);
    // Stored values out of range (an edited file) are brought back into it rather than trusted.
    s.tiltSensitivity =
        std::clamp(zv::Prefs::GetFloat(Key::tiltSensitivity, Key::tiltSensitivity.firstRun), 0.25f, 3.0f);
    s.tiltDeadZone =
        std::clamp(zv::Prefs::GetFloat(Key::tiltDeadZone, Key::tiltDeadZone.firstRun), 0.0f, 0.9f);
    s.autoAccelerate = zv::Prefs::GetInt(Key::autoAccelerate) == 1;
    s.invertTilt = zv::Prefs::GetInt(Key::invertTilt) == 1;
    // Stored as a percentage: 150 becomes 1.5, and 400 is first cut to 200 and becomes 2.
    s.textScale =
        static_cast<float>(std::clamp(zv::Prefs::GetInt(Key::textSize, Key::textSize.firstRun), 75, 200)) /
        100.0f;
    s.highContrast = zv::Prefs::GetInt(Key::highContrast) == 1;
    s.reduceMotion = zv::Prefs::GetInt(Key::reduceMotion) == 1;
    zv::PlayerSettings::current() = s;
}

void PlayerPrefs::saveBindings() {
    const zv::PlayerSettings& s = zv::PlayerSettings::current();
    // Uses the same index for key and control as load(), so the order of keysOf must match the
    // controls.
    for (int c = 0; c < zv::InputState::kControls; ++c)
        zv::Prefs::SetString(*Key::keysOf[c], zv::bindingText(s.bindings[c]));
}

namespace {
// Initialising this constant registers load() as the engine's loader; its value is not used.
[[maybe_unused]] const bool g_registered = (zv::setPlayerSettingsLoader(&PlayerPrefs::load), true);
}
