#include "combat/bullet.h"

#include <cstdio>

#include "combat/ProjectileSweep.h"
#include "core/SaveKeys.h"
#include "core/Tags.h"
#include "gameplay/playerControler.h"
#include "platform/loop/time.h"
#include "platform/scene/registry.h"
#include "platform/services/log.h"
#include "platform/store/prefs.h"

namespace {
constexpr float kLife = 2.5f;
}

// Pooled: "destroyed" is taken out of play (deactivated) until the weapon hands it out again.
void bullet::onEnable() {
    until_ = zv::Time::time() + kLife;
    zv::Object* p = zv::find(Name::player);
    player = p ? p->getComponent<playerControler>() : nullptr;
    sound = object().getComponent<zv::AudioSource>();
    speedblut = (player ? player->speed : 0) + 100;
    int s = zv::Prefs::GetInt(Key::game_sount);
    // Every round of a volley logs this: formatted on the stack, so a steady fight allocates nothing.
    char line[48];
    std::snprintf(line, sizeof line, "bullet: sound switch \"%s\" is %d", Key::game_sount.name.c_str(), s);
    zv::log(line);
    if (s == 0)
        if (zv::AudioSource* a = sound.get()) a->mute = true;
}

void bullet::spend() {
    object().setActive(false);
}

void bullet::update() {
    if (zv::Time::time() >= until_) {
        spend();
        return;
    }
    transform().translate(zv::Vec3::forward() * (speedblut * zv::Time::deltaTime()));
}

void bullet::onCollisionEnter(zv::Collision& c) {
    zv::Object* o = c.object;
    if (!o || combat::alreadySwept(*this, o)) return;
    if (o->compareTag(Tag::Player)) return;
    if (o->compareTag(Tag::trafic)) zv::setActive(spark, true);
    spend();
}

ZV_COMPONENT(bullet) {
    ZV_FIELDS(player, speedblut, sound, spark);
}
