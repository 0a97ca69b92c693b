/*
 * Follows the player's vehicle through a run: distance, coins, overspeeding, near misses, wrecks
 * and what comes after them. The physics step does the measuring, while trigger contacts lead to a
 * coin pickup or a crash. A crash with health to spare respawns the vehicle; one on the last
 * health offers a single revive per run, then fails the run. The timed parts are sequences that
 * hand over through shared flags: jaja marks a wreck in progress, gameover suspends near misses,
 * and watched tells the offer's timeout that the revive was granted.
 */
#include "gameplay/PlayerChecks.h"

#include <string>

#include "core/SaveKeys.h"
#include "core/Tags.h"
#include "economy/AdsManager.h"
#include "gameplay/LevelManager.h"
#include "gameplay/My_Constants.h"
#include "gameplay/playerControler.h"
#include "platform/input/player_settings.h"
#include "platform/loop/time.h"
#include "platform/object/statics.h"
#include "platform/physics/physics.h"
#include "platform/scene/registry.h"
#include "platform/services/log.h"
#include "platform/store/prefs.h"
#include "presentation/CarCamera.h"
#include "traffic/TrafficCar.h"

void PlayerChecks::start() {
    lastPosition = transform().position();
    // Mode 2 can respawn after thousands of wrecks; in the other modes the first wreck is already
    // the last.
    health = zv::Prefs::GetInt(Key::selectedMode) == 2 ? 10000 : 1;
    // A failed run leaves the time scale at 0 and the volume muted, so both must be restored
    // before this one can play.
    zv::Time::setTimeScale(1);
    zv::AudioListener::setVolume(zv::Prefs::GetFloat(Key::CurVolALL));
    NearMissStatic = 0;
    OverSpeedingTimeStatic = 0;
    watched_count = 0;
    Distance_traveled = 0;
    My_Constants::coins = 0;
    zv::setActive(controls, true);
    // Room for every coin on the road to be hidden at once: picking one up then never grows the list.
    std::vector<zv::Object*> coins;
    zv::findAllWithTag(Tag::coin, coins);
    storedCoins.reserve(coins.size());
}

void PlayerChecks::fixedUpdate() {
    cam_ulta_check();
    calculateDistance();
    showcoin();
    overspeedingCheck();
    if (!gameover) CheckNearMiss();
}

void PlayerChecks::cam_ulta_check() {
    zv::Object* cam = camera_object.get();
    if (!carCamera || carCamera->cameraSwitchCount != 1 || !cam_ulta || !cam) return;
    if (zv::PlayerSettings::current().reduceMotion) return;  // the player asked for a steady camera
    // Signed: a camera that ended a hair below level reads 359.9, and must still roll.
    if (zv::deltaAngle(0, cam->transform().eulerAngles().z) < 60)
        cam->transform().rotate({0, 0, 5}, zv::Space::Self);
}

void PlayerChecks::calculateDistance() {
    // While the wreck camera rolls the total stands still. lastPosition is not updated either, so
    // any movement meanwhile is added on the first step afterwards.
    if (cam_ulta) return;
    zv::Vec3 p = transform().position();
    meters += zv::distance(p, lastPosition);  // sideways moves and respawn jumps count too
    lastPosition = p;
    Distance_traveled = meters;
}

void PlayerChecks::showcoin() {
    if (zv::Text* t = coinLable.get()) {
        // Reuse the label's buffer: this runs every physics step.
        char b[16];
        int n = std::snprintf(b, sizeof b, "%d", My_Constants::coins);
        t->text.assign(b, n);
    }
}

void PlayerChecks::overspeedingCheck() {
    if (pc && pc->speed > 50) {
        OverSpeedingTime += zv::Time::deltaTime();
        // The running total is kept as a fraction and only its copy is rounded, so short bursts
        // add up instead of being lost.
        OverSpeedingTimeStatic = zv::roundToInt(OverSpeedingTime);
        zv::setActive(Styloeffect, true);
    } else {
        zv::setActive(Styloeffect, false);
    }
}

// ---- near misses and the horn beam ----

void PlayerChecks::CheckNearMiss() {
    zv::Object* origin = Car_pos.get();
    if (!origin) return;
    zv::Vec3 o = origin->transform().position();
    zv::Vec3 right = origin->transform().right();
    // Each side has its own memory, so passing between two cars can count twice.
    nearMissSide(o, right * -1.0f, currentTrafficCarNameLeft);
    nearMissSide(o, right, currentTrafficCarNameRight);

    zv::RaycastHit hit;
    // The beam reaches 80 m and hits the car's hazard part, so the message goes to the parent. It
    // is sent again on each physics step while the headlights stay on and the part is in line.
    if (zv::Physics::raycast(o, origin->transform().forward(), 80, hit) && hit.collider &&
        hit.collider->object().compareTag(Tag::mine) && playerControler::headlightsON) {
        zv::log("called");
        if (zv::Transform* parent = hit.collider->object().transform().parent())
            parent->object().sendMessage("ChangeLines");
    }
}

// Counts a near miss when the car leaves the one-metre ray, not when it enters. A hazard in reach
// is only remembered; the first step that finds open space or a trigger counts it and forgets it,
// so a long pass alongside one car scores once.
void PlayerChecks::nearMissSide(zv::Vec3 origin, zv::Vec3 dir, std::optional<std::string>& remembered) {
    zv::RaycastHit hit;
    bool any = zv::Physics::raycast(origin, dir, 1, hit);
    if (!any || !hit.collider || hit.collider->isTrigger) {
        if (remembered) countNearMiss();
        remembered.reset();
        return;
    }
    zv::Object& other = hit.collider->object();
    // Another solid object, such as a wall, leaves the memory as it was, and a second hazard
    // arriving without a gap replaces the first, so the two score once.
    if (other.compareTag(Tag::mine) || other.compareTag(Tag::enemy)) remembered = other.name();
}

void PlayerChecks::countNearMiss() {
    nearMisses += 1;
    NearMissStatic = nearMisses;
    startSequence(NearMisscall());
}

zv::Seq PlayerChecks::NearMisscall() {
    zv::setActive(ui_nearMiss, true);
    co_await zv::wait(0.7f);
    zv::setActive(ui_nearMiss, false);
}

// ---- contacts ----

void PlayerChecks::onCollisionEnter(zv::Collision& c) {
    // A scrape that ends in contact is no near miss.
    auto hazard = [](zv::Object* o) { return o && (o->compareTag(Tag::enemy) || o->compareTag(Tag::mine)); };
    // Either the collider's own object or the object reported for the collision may carry the tag.
    // Both sides are forgotten, so the ray clearing afterwards scores nothing.
    if (hazard(c.collider ? &c.collider->object() : nullptr) || hazard(c.object)) {
        currentTrafficCarNameLeft.reset();
        currentTrafficCarNameRight.reset();
    }
}

void PlayerChecks::onTriggerEnter(zv::Collider& other) {
    zv::Object& o = other.object();
    if (o.compareTag(Tag::coin)) {
        pickCoin(o);
        return;
    }
    if (!o.compareTag(Tag::mine)) return;
    // At exactly 25 the vehicle passes through unharmed; anything faster is a wreck. A completed
    // run can no longer be wrecked.
    if (!pc || pc->speed <= 25 || LevelManager::levelCompletednow) return;  // ignored entirely
    crash(o);
}

// Chooses between the final wreck and a respawn. With health 1 the wreck camera or truck animation
// plays and WatchVideo() decides between offer and failure; with 10000, health drops to 9999 and
// chimchim() puts the vehicle back on the road.
void PlayerChecks::crash(zv::Object& mine) {
    if (health < 2) {
        jaja = true;
        zv::setEnabled(pc, false);
        wreckEffects();
        if (!carCamera || carCamera->cameraSwitchCount != 1) {
            for (auto* t : {truck1.get(), truck2.get(), truck3.get()})
                if (t) {
                    t->setEnabled(true);
                    t->setBool("rotatet", true);
                }
            zv::setEnabled(carCamera, false);
        } else {
            // Camera view 1 rolls in cam_ulta_check() instead of using the truck animation.
            cam_ulta = true;
            carCamera->gameover = true;
        }
        WatchVideo();
    } else if (!jaja) {
        gameover = true;
        health -= 1;
        jaja = true;
        zv::setEnabled(pc, false);
        if (carCamera) carCamera->gameover = true;
        wreckEffects();
        startSequence(chimchim());
    }
    // A pooled traffic car keeps its part and puts it back when placed again; any other is freed.
    zv::Transform* parent = mine.transform().parent();
    TrafficCar* owner = parent ? parent->object().getComponent<TrafficCar>() : nullptr;
    if (!owner || !owner->takeBackHazard(mine)) zv::destroy(&mine);
}

void PlayerChecks::wreckEffects() {
    if (pc) {
        // Zero speed also keeps onTriggerEnter() from reporting another crash while the wreck
        // plays out.
        pc->speed = 0;
        pc->acc_value = 0;
    }
    zv::setActive(broken_mirror, true);
    zv::setEnabled(ad_crash, true);
}

void PlayerChecks::pickCoin(zv::Object& coin) {
    if (ad_coin) ad_coin->playOneShot(adc_coin);
    // Each pickup stores one coin and starts one timer, so every hidden coin has a timer to bring
    // it back.
    storedCoins.emplace_back(&coin);
    My_Constants::coins += 1;
    coin.setActive(false);
    startSequence(kiki());
}

zv::Seq PlayerChecks::kiki() {
    co_await zv::wait(static_cast<float>(zv::Random::range(40, 50)));
    // The oldest hidden coin comes back, which need not be the one that started this timer.
    if (!storedCoins.empty()) {
        zv::setActive(storedCoins.front(), true);
        storedCoins.erase(storedCoins.begin());
    }
}

// ---- respawn, revive offer and failure ----

zv::Seq PlayerChecks::chimchim() {
    // Takes 1.5 seconds in three waits, moving the vehicle after the fade calls. It returns to the
    // middle of the road at the same z, keeping its progress along it, and control comes back only
    // once it has been placed.
    zv::AudioListener::setVolume(1);
    co_await zv::wait(0.5f);
    if (fade) fade->FadeIn();
    co_await zv::wait(0.5f);
    if (fade) fade->FadeOut();
    co_await zv::wait(0.5f);
    transform().setPosition({0, 0.614f, transform().position().z});
    jaja = false;
    if (pc) {
        // A respawn starts rolling at 20, below the speed at which a hazard wrecks, so a car
        // standing on the spot does not end the run at once.
        pc->speed = 20;
        pc->acc_value = 0.05f;
        pc->setEnabled(true);
    }
    gameover = false;
    if (carCamera) carCamera->gameover = false;
    zv::setActive(broken_mirror, false);
    zv::setEnabled(ad_crash, false);
}

// watched_count rises only when a revive is granted, so the first final wreck gets the offer and
// one after a revive goes straight to failure.
void PlayerChecks::WatchVideo() {
    if (watched_count != 0) {
        jaja = true;
        zv::setEnabled(pc, false);
        zv::setActive(broken_mirror, true);
        zv::setEnabled(ad_crash, true);
        startSequence(lol());
        return;
    }
    watched = false;
    startSequence(WaitForvideo());
}

zv::Seq PlayerChecks::lol() {
    zv::setActive(controls, false);
    zv::setActive(WatchVideoToRevive, false);
    if (carCamera) carCamera->gameover = true;
    co_await zv::wait(2);
    zv::AudioListener::setVolume(0);
    zv::setActive(LevelFailed, true);
    zv::Time::setTimeScale(0);
}

zv::Seq PlayerChecks::WaitForvideo() {
    co_await zv::wait(2);
    if (carCamera && carCamera->cameraSwitchCount == 1) {
        // Ends the roll before the offer shows, which also lets distance be measured again.
        cam_ulta = false;
        carCamera->gameover = false;
        carCamera->setEnabled(false);
    } else {
        for (auto* t : {truck1.get(), truck2.get(), truck3.get()})
            if (t) t->setBool("rotatet", false);
    }
    zv::setActive(WatchVideoToRevive, true);
    zv::AudioListener::setVolume(0);
    co_await zv::wait(8);
    // Eight seconds without a granted revive counts as a refusal; Delayandcheck() sets watched to
    // prevent that.
    if (!watched) NoDontwatchVideo();
}

// The reward is not known yet when the video is requested, so a sequence checks for it; with no
// video available the offer is refused on the spot.
void PlayerChecks::yeswatchVideo() {
    AdsManager* ads = AdsManager::Instance();
    if (ads->RewardIsAwailable) {
        ads->ShowRewardBasedVideo(3);
        startSequence(Delayandcheck());
    } else {
        zv::setActive(sorryNoAds, true);
        NoDontwatchVideo();
    }
}

zv::Seq PlayerChecks::Delayandcheck() {
    co_await zv::wait(1);
    // A video watched to its end has raised its reward; the ads manager hands it out on its next
    // once-a-second pass, which may come after this check: wait for it rather than lose the revive.
    while (AdsManager::callbackCalled)
        co_await zv::wait(0);
    if (zv::Prefs::GetInt(Key::Player_health) != 1) co_return;  // the offer's timeout decides
    // The stored 1 is the reward itself, and clearing it makes one reward pay for one revive.
    zv::Prefs::SetInt(Key::Player_health, 0);
    gameover = false;
    jaja = false;
    zv::setEnabled(pc, true);
    if (carCamera) {
        carCamera->gameover = false;
        carCamera->setEnabled(true);
    }
    for (auto* t : {truck1.get(), truck2.get(), truck3.get()})
        if (t) t->setEnabled(false);
    // Must be set before the offer's eight seconds run out, or WaitForvideo() would fail the
    // revived run.
    watched = true;
    if (pc) {
        pc->speed = 0;
        pc->acc_value = 0;
    }
    if (fade) fade->FadeIn();
    // The revive reuses the ordinary respawn, which supplies the position and the starting speed.
    startSequence(chimchim());
    zv::setActive(WatchVideoToRevive, false);
    watched_count += 1;
    zv::AudioListener::setVolume(1);
}

// Reached from the refuse handler, from the offer's timeout and when no video is available.
void PlayerChecks::NoDontwatchVideo() {
    zv::setActive(controls, false);
    watched = false;
    health -= 1;
    jaja = true;
    zv::setEnabled(pc, false);
    zv::AudioListener::setVolume(0);
    zv::setActive(LevelFailed, true);
    zv::setActive(WatchVideoToRevive, false);
}

ZV_COMPONENT(PlayerChecks) {
    ZV_FIELDS(health, pc, player_trans, carCamera, broken_mirror, Car_pos, ui_nearMiss, LevelFailed,
              Styloeffect, fade, controls, ad_crash, WatchVideoToRevive, sorryNoAds, coinLable, ad_coin,
              adc_coin, truck1, truck2, truck3, camera_object);
    ZV_HANDLERS(yeswatchVideo, NoDontwatchVideo);
}

// start() zeroes each of these, since statics keep their values from one run to the next.
ZV_STATICS(PlayerChecks, NearMissStatic, OverSpeedingTimeStatic, watched_count, Distance_traveled)
ZV_REPORT(50, "distance", "%.1f", PlayerChecks::Distance_traveled);
ZV_REPORT(60, "near misses", "%d", PlayerChecks::NearMissStatic);
