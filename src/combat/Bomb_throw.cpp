/*
 * Chooses the bomb interval from the selected level, reserves copies for it and schedules BombGen,
 * which takes a copy from the pool while update ticks that pool.
 */
#include "combat/Bomb_throw.h"

#include <cmath>

#include "core/SaveKeys.h"
#include "platform/loop/time.h"
#include "platform/scene/registry.h"
#include "platform/store/prefs.h"

namespace {
constexpr float kLife = 40;
constexpr zv::Vec3 kDrop{0, 0.4f, 0};
}  // namespace

int Bomb_throw::intervalFor(int level, int sceneValue) {
    switch (level) {
        case 0:
        case 1:
            return 0;
        case 2:
        case 3:
        case 4:
            return 20;
        case 5:
        case 6:
        case 7:
            return 15;
        case 8:
        case 9:
            return 10;
        case 10:
            return 5;
        default:
            return sceneValue;
    }
}

void Bomb_throw::start() {
    // Must come first, as the reserve and the repeat both use the result: level 3 gives 20 s,
    // hence 40 / 20 + 1 = 3 copies.
    speed = intervalFor(zv::Prefs::GetInt(Key::selectedLevel), speed);
    // A bomb lives 40 s: that many intervals of them are out at once.
    bombs.reserve(bomb.get(), speed > 0 ? static_cast<int>(std::ceil(kLife / speed)) + 1 : 1);
    invokeRepeating("BombGen", 1, static_cast<float>(speed));
}

void Bomb_throw::update() {
    bombs.tick();
}

void Bomb_throw::BombGen() {
    // Subtracting kDrop places the bomb 0.4 below this object, with the template's rotation.
    if (zv::Object* b = bomb.get())
        bombs.take(b, transform().position() - kDrop, b->transform().rotation(), kLife);
}

ZV_COMPONENT(Bomb_throw) {
    ZV_FIELDS(bomb, speed);
    ZV_HANDLERS(BombGen);
}
