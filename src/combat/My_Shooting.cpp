/*
 * Fires a rocket when the button is down and the launcher is loaded, then blocks the next shot
 * until a timed sequence has run. The button handlers only set chalja; update() acts on it,
 * empties the bars, looks up the mounts, takes rocket, flash and casing copies from their pools
 * and starts reload(). The fired flag is the latch between the two: update() sets it and reload()
 * clears it.
 */
#include "combat/My_Shooting.h"

#include "core/SaveKeys.h"
#include "platform/loop/time.h"
#include "platform/scene/registry.h"
#include "platform/store/prefs.h"

namespace {
constexpr float kRocketLife = 6, kFlashLife = 2;
constexpr int kRocketsOut = 2;  // a rocket lives 6 s; the shortest reload is 0.1 + 4 s
}  // namespace

void My_Shooting::start() {
    player_car_index = combat::selectedVehicle();
    if (player_car_index >= 0 && player_car_index <= 2) {
        const zv::IntKey& k = *Key::ReloadOf[player_car_index];
        zv::Prefs::InitIfMissing(k);
        zv::Prefs::InitIfMissing(*Key::DamageOf[player_car_index]);  // read by the projectiles
        ReloadRate = static_cast<float>(zv::Prefs::GetInt(k));
    } else {
        ReloadRate = 8;
    }
    // With a reload of 8 s the bars need 7.9 s to fill while reload() waits 8.1 s, so after a
    // quick release they are full shortly before the button comes back.
    WaitTime = ReloadRate - 0.1f;
    ad = object().getComponent<zv::AudioSource>();
    rockets.reserve(bullet_template.get(), kRocketsOut);
    flashes.reserve(muzzle_template.get(), kRocketsOut);
    casings.reserve(carti.get(), kRocketsOut);
}

void My_Shooting::setFills(float f) {
    if (zv::Image* i = RocketLoadingBar.get()) i->setFillAmount(f);
    if (zv::Image* i = RocketImage.get()) i->setFillAmount(f);
}

void My_Shooting::addFills(float d) {
    if (zv::Image* i = RocketLoadingBar.get()) i->setFillAmount(i->fillAmount + d);
    if (zv::Image* i = RocketImage.get()) i->setFillAmount(i->fillAmount + d);
}

void My_Shooting::update() {
    rockets.tick();
    flashes.tick();
    casings.tick();
    if (chalja && !fired) {
        setFills(0);
        fired = true;
        if (zv::AudioSource* a = ad.get()) a->playOneShot(shot_sound);
        if (zv::Object* p = Player.get()) {
            zv::Transform& t = p->transform();
            for (size_t i = 0; i < t.childCount(); ++i) {
                zv::Transform& c = t.child(i);
                // A mount reference changes only on a tag match, so without a match the one
                // already held stays in use.
                if (c.object().compareTag(CombatTag::gun)) gun = &c.object();
                if (c.object().compareTag(CombatTag::cartilage)) Carti_loc = &c.object();
            }
        }
        if (zv::Object* go = gun.get()) {
            zv::Transform* g = &go->transform();
            // The mount gives only the position; the rotation is the template's own, here and for
            // the flash and casing.
            if (zv::Object* r = bullet_template.get())
                rockets.take(r, g->position(), r->transform().rotation(), kRocketLife);
            if (zv::Object* m = muzzle_template.get())
                flashes.take(m, g->position(), m->transform().rotation(), kFlashLife);
        }
        if (zv::Object* cl = Carti_loc.get())
            if (zv::Object* c = carti.get())
                casings.take(c, cl->transform().position(), c->transform().rotation(), kFlashLife);
        startSequence(reload());
        if (zv::Button* btn = b.get()) btn->interactable = false;
    } else if (!chalja && fired) {
        // At WaitTime 7.9 a frame of 0.02 s adds about 0.0025. Frames with the button still held
        // add nothing.
        addFills(1.0f / WaitTime * zv::Time::deltaTime());
    }
}

zv::Seq My_Shooting::reload() {
    co_await zv::wait(0.1f);
    co_await zv::wait(ReloadRate);
    if (zv::Button* btn = b.get()) btn->interactable = true;
    fired = false;
    // Makes up for the part the frame steps or a held button left unfilled.
    setFills(1);
}

ZV_COMPONENT(My_Shooting) {
    ZV_FIELDS(bullet_template, muzzle_template, carti, Player, ad, shot_sound, gun, Carti_loc, ReloadRate,
              WaitTime, chalja, fired, b, RocketLoadingBar, RocketImage, player_car_index);
    ZV_HANDLERS(FireIsPressed, FireIsReleased);
}
