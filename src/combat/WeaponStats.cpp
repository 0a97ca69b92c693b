/*
 * Writes one vehicle's damage, reload and cool-down into text labels. figures() gathers the values
 * and update() compares them each frame with shown_, the set last written, so show() formats text
 * only on enable or after a change.
 */
#include "combat/WeaponStats.h"

#include <cstdio>

#include "core/SaveKeys.h"
#include "platform/scene/registry.h"
#include "platform/store/prefs.h"

namespace {

// Reads without writing: a missing key yields its first-run value and the store stays as it was.
int stored(const zv::IntKey& k) {
    return zv::Prefs::HasKey(k) ? zv::Prefs::GetInt(k) : k.firstRun;
}
float stored(const zv::FloatKey& k) {
    return zv::Prefs::HasKey(k) ? zv::Prefs::GetFloat(k) : k.firstRun;
}
void put(const zv::Ref<zv::Text>& t, const char* format, double v) {
    zv::Text* text = t.get();
    if (!text) return;
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    text->text = buf;
}

}  // namespace

WeaponStats::Figures WeaponStats::figures() const {
    if (vehicle >= 0 && vehicle <= 2)
        return {stored(*Key::DamageOf[vehicle]), static_cast<float>(stored(*Key::ReloadOf[vehicle])),
                stored(*Key::FireRateOf[vehicle])};
    return {static_cast<int>(sceneDamage), 8, sceneFireRate};
}

void WeaponStats::onEnable() {
    show();
}

// Refreshed while shown: a reward or a reset may rewrite the tuning under the open panel.
void WeaponStats::update() {
    Figures f = figures();
    if (f.damage != shown_.damage || f.reload != shown_.reload || f.fireRate != shown_.fireRate) show();
}

void WeaponStats::show() {
    // Must be refreshed along with the labels, or update() would see a difference and rewrite them
    // every frame.
    shown_ = figures();
    put(damage, "damage %g a hit", shown_.damage);
    put(reload, "rocket reload %g s", shown_.reload);
    put(fireRate, "gun cool-down %g s", shown_.fireRate);
}

ZV_COMPONENT(WeaponStats) {
    ZV_FIELDS(vehicle, damage, reload, fireRate, sceneDamage, sceneFireRate);
}
