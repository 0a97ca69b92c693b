/*
 * Fires paired volleys of bullets and casings from the selected vehicle's two mounts while the
 * button is held. The handlers set chalja, fixedUpdate() fires and sets fired, and coolDown()
 * clears it after FireRate seconds, so both the physics step and the cool-down bound the rate.
 * update() only returns expired copies to the pools, which start() sizes from the same cool-down.
 */
#include "combat/My_Shooting_bullet.h"

#include <cmath>

#include "core/SaveKeys.h"
#include "platform/scene/registry.h"
#include "platform/store/prefs.h"

namespace {
constexpr float kLife = 3;  // bullets and casings
constexpr zv::Vec3 kCasingOffset{0, 0, 5};  // world axes
}  // namespace

void My_Shooting_bullet::start() {
    player_car_index = combat::selectedVehicle();
    // Any other index, vehicle 3 included, keeps the FireRate the component already holds.
    if (player_car_index >= 0 && player_car_index <= 2) {
        const zv::FloatKey& k = *Key::FireRateOf[player_car_index];
        zv::Prefs::InitIfMissing(k);
        zv::Prefs::InitIfMissing(*Key::DamageOf[player_car_index]);  // read by the projectiles
        FireRate = zv::Prefs::GetFloat(k);
    }
    ad = object().getComponent<zv::AudioSource>();
    // Two of each per volley for 3 s; a volley at most once a step (0.02 s).
    float period = std::max(FireRate, 0.02f);
    // At a FireRate of 0.1 this is 30 volleys in 3 s, two copies each, plus 2 spare: 62. The 0.02
    // floor also keeps a stored 0 from dividing by zero.
    int out = 2 * static_cast<int>(std::ceil(kLife / period)) + 2;
    bullets.reserve(bullet_template.get(), out);
    casings.reserve(carti.get(), out);
}

void My_Shooting_bullet::update() {
    bullets.tick();
    casings.tick();
}

void My_Shooting_bullet::fixedUpdate() {
    if (!chalja || fired) return;
    fired = true;
    if (zv::AudioSource* a = ad.get()) a->playOneShot(shot_sound);
    if (zv::Object* p = Player.get()) {
        zv::Transform& t = p->transform();
        for (size_t i = 0; i < t.childCount(); ++i) {
            zv::Transform& c = t.child(i);
            if (c.object().compareTag(CombatTag::gun_bullet1)) gun1 = &c.object();
            if (c.object().compareTag(CombatTag::gun_bullet2)) gun2 = &c.object();
        }
    }
    zv::Object *A = nullptr, *B = nullptr;
    // The index is read again for each volley, while FireRate stays as start() set it. An index
    // outside 0 to 3 leaves both mounts null: no copies are taken, but the sound, particles and
    // cool-down still run.
    switch (combat::selectedVehicle()) {
        case 0:
            A = gun1.get(), B = gun2.get();
            break;
        case 1:
            A = gun3.get(), B = gun4.get();
            break;
        case 2:
            A = gun5.get(), B = gun6.get();
            break;
        case 3:
            A = gun7.get(), B = gun8.get();
            break;
        default:
            break;
    }
    // Casings take vehicle 0's mount rotations whatever the vehicle.
    zv::Quat r1 = gun1 ? gun1->transform().rotation() : zv::Quat::identity();
    zv::Quat r2 = gun2 ? gun2->transform().rotation() : zv::Quat::identity();
    zv::Object* bt = bullet_template.get();
    zv::Object* ct = carti.get();
    for (auto [m, cr] : {std::pair{A, r1}, std::pair{B, r2}}) {
        // A missing mount drops only its own half of the volley.
        if (!m) continue;
        zv::Vec3 p = m->transform().position();
        if (bt) bullets.take(bt, p, m->transform().rotation(), kLife);
        if (ct) casings.take(ct, p + kCasingOffset, cr, kLife);
    }
    for (auto& ps : muzzle)
        if (zv::ParticleSystem* s = ps.get()) s->play();
    // Always started, even without mounts: a vehicle without guns must not lock them for the run.
    startSequence(coolDown());
}

zv::Seq My_Shooting_bullet::coolDown() {
    co_await zv::wait(FireRate);
    // A button still held fires again at the next physics step, without a new press.
    fired = false;
}

ZV_COMPONENT(My_Shooting_bullet) {
    ZV_FIELDS(bullet_template, carti, Player, ad, shot_sound, gun1, gun2, gun3, gun4, gun5, gun6, gun7, gun8,
              FireRate, muzzle, chalja, fired, player_car_index);
    ZV_HANDLERS(FireIsPressed, FireIsReleased);
}
