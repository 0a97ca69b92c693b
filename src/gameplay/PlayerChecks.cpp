#include "gameplay/PlayerChecks.h"

#include <string>

#include "gameplay/My_Constants.h"
#include "gameplay/playerControler.h"
#include "platform/loop/time.h"
#include "platform/scene/registry.h"
#include "platform/store/store.h"
#include "presentation/CarCamera.h"

void PlayerChecks::start() {
    lastPosition = transform().position();
    health = zv::Prefs::GetInt("selectedMode") == 2 ? 10000 : 1;
    zv::Time::setTimeScale(1);
    zv::AudioListener::setVolume(zv::Prefs::GetFloat("CurVolALL"));
    NearMissStatic = 0;
    OverSpeedingTimeStatic = 0;
    watched_count = 0;
    Distance_traveled = 0;
    My_Constants::coins = 0;
    zv::setActive(controls, true);
}

void PlayerChecks::fixedUpdate() {
    cam_ulta_check();
    calculateDistance();
    showcoin();
    overspeedingCheck();
}

void PlayerChecks::cam_ulta_check() {
    zv::Object* cam = camera_object.get();
    if (!carCamera || carCamera->cameraSwitchCount != 1 || !cam_ulta || !cam) return;
    if (cam->transform().eulerAngles().z < 60) cam->transform().rotate({0, 0, 5}, zv::Space::Self);
}

void PlayerChecks::calculateDistance() {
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
        OverSpeedingTimeStatic = zv::roundToInt(OverSpeedingTime);
        zv::setActive(Styloeffect, true);
    } else {
        zv::setActive(Styloeffect, false);
    }
}

ZV_COMPONENT(PlayerChecks) {
    using P = PlayerChecks;
    t.field("health", &P::health)
        .field("pc", &P::pc)
        .field("player_trans", &P::player_trans)
        .field("carCamera", &P::carCamera)
        .field("broken_mirror", &P::broken_mirror)
        .field("Car_pos", &P::Car_pos)
        .field("ui_nearMiss", &P::ui_nearMiss)
        .field("LevelFailed", &P::LevelFailed)
        .field("Styloeffect", &P::Styloeffect)
        .field("fade", &P::fade)
        .field("controls", &P::controls)
        .field("ad_crash", &P::ad_crash)
        .field("WatchVideoToRevive", &P::WatchVideoToRevive)
        .field("sorryNoAds", &P::sorryNoAds)
        .field("coinLable", &P::coinLable)
        .field("ad_coin", &P::ad_coin)
        .field("adc_coin", &P::adc_coin)
        .field("truck1", &P::truck1)
        .field("truck2", &P::truck2)
        .field("truck3", &P::truck3)
        .field("camera_object", &P::camera_object);
}
