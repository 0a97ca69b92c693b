#include "combat/Donshoot.h"

#include "platform/scene/registry.h"

namespace {
constexpr float kLife = 4;
}

void Donshoot::start() {
    bullets.reserve(bullet_template.get(), 3);
}

void Donshoot::update() {
    bullets.tick();
    // The car fires at once each time it is placed again, far more often than ReloadRate: spent rounds go
    // back at once, so the copies made at the start do.
    bullets.reclaimSpent();
    if (!chalja || fired) return;
    zv::Object* t = bullet_template.get();
    zv::Object* g = gun.get();
    if (t && g) bullets.take(t, g->transform().position(), t->transform().rotation(), kLife);
    startSequence(reload());
    fired = true;
}

zv::Seq Donshoot::reload() {
    co_await zv::wait(ReloadRate);
    fired = false;
}

ZV_COMPONENT(Donshoot) {
    ZV_FIELDS(bullet_template, gun, ReloadRate, chalja, fired);
    ZV_HANDLERS(FireIsPressed, FireIsReleased);
}
