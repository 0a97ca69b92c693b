/*
 * Drives another vehicle variant by tilt and pedals, with its own engine table, single skid mark
 * objects where playerControler has lists, and a text readout of the speed. update does the
 * filtering, movement, side limits and pedals inline and in that order, then calls enginesound and
 * skidmarks, which see the new speed. Model choice, gear steps and the skid test come from the
 * same vehicle rules that playerControler uses, so a change there reaches both controllers.
 */
#include "gameplay/playerControler2.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/SaveKeys.h"
#include "gameplay/UI_Controller.h"
#include "gameplay/vehicle_rules.h"
#include "platform/input/input.h"
#include "platform/loop/time.h"
#include "platform/object/statics.h"
#include "platform/scene/registry.h"
#include "platform/services/log.h"
#include "platform/store/prefs.h"
#include "presentation/CarCamera.h"

namespace {
// Laid out like playerControler's table, with this variant's own values; engineStep receives it on
// each unpaused frame.
constexpr vehicle::EngineTune kEngine = {{{0, 0, 0, 0},
                                          {0.01f, 2.0f, 0.01f, 0.5f},
                                          {0.007f, 2.0f, 0.007f, 0.8f},
                                          {0.005f, 2.0f, 0.005f, 1.0f},
                                          {0.002f, 1.6f, 0.003f, 1.5f}},
                                         0.5f,
                                         0.3f};

}  // namespace

void playerControler2::awake() {
    int stored = zv::Prefs::GetInt(Key::SelectedPlayerCarIndex);
    zv::log("Car is " + std::to_string(stored));
    // From here on the index returned by selectedVehicle counts, not the stored one; the number of
    // models is passed along with it.
    current_car = vehicle::selectedVehicle(stored, innerPlayer.size(), "playerControler2");
    ad = getComponent<zv::AudioSource>();
    // The other models are not switched off, so they have to start hidden.
    if (zv::Object* o = vehicle::at(innerPlayer, current_car)) o->setActive(true);
}

void playerControler2::start() {
    // Fixes the share of the gap that update closes per frame; the kernel width must not be 0.
    LowPassFilterFactor = AccelerometerUpdateInterval / LowPassKernelWidthInSeconds;
    // Without this seed the first frames would steer by whatever value the field held.
    lowPassValue = zv::Input::acceleration();
    startSequence(thik());
}

zv::Seq playerControler2::thik() {
    co_await zv::wait(3);
    // Sets the speed outright, so anything gained or lost during the wait is dropped.
    speed = 20;
}

void playerControler2::update() {
    if (UI_Controller::GamePaused) return;
    // Done before acc_value is used, so the lean, the sideways move and the skid test share one
    // tilt value per frame.
    lowPassValue = zv::lerp(lowPassValue, zv::Input::acceleration(), LowPassFilterFactor);
    acc_value = lowPassValue.x;
    if (speed_update) {
        char b[48];
        // %g drops trailing zeros: a speed of 20 prints 40 and 20.25 prints 40.5. Its short output
        // fits the buffer easily.
        std::snprintf(b, sizeof b, "speed : %g", speed * 2);
        speed_update->text = b;
    }
    zv::Object* body = playerBody.get();
    if (tild && speed > 0) {
        // Without a body or a model the lean is skipped, yet the vehicle still moves below.
        if (zv::Object* inner = vehicle::at(innerPlayer, current_car); body && inner) {
            float x = body->transform().position().x;
            // Inside this range the model leans with the tilt: 0.1 with a zValue of 30 gives 3
            // degrees. Outside it the model is set upright.
            if (x > -2.8f && x < 3.0f)
                inner->transform().setRotation(
                    zv::Quat::euler(body->transform().rotation().x, acc_value * yValue, acc_value * zValue));
            else
                inner->transform().setRotation(zv::Quat::euler(0, 0, 0));
        }
        float dt = zv::Time::deltaTime();
        transform().translate({acc_value * tilControlValue * dt, 0, speed * dt}, zv::Space::Self);
        if (body) {
            // Read after the translate, so a clamped body gets this frame's forward position and
            // does not trail behind the vehicle.
            float z = transform().position().z;
            if (body->transform().position().x < max_left) {
                tempPos_x = max_left;
                body->transform().setPosition({max_left, 0.614f, z});
            }
            // The position is fetched again after the left clamp; with max_left below max_right, a
            // body just placed on the left limit fails this test.
            if (body->transform().position().x > max_right) {
                tempPos_x = max_right;
                body->transform().setPosition({max_right, 0.614f, z});
            }
        }
    }
    zv::Camera* cam = zv::Camera::main();
    if (accaratorDn) {
        // At top speed the release branch is not entered either, so the booster and field of view
        // stay as they are.
        if (speed < Maxspeed) {
            if (zv::Object* b = vehicle::at(booster, current_car)) b->setActive(true);
            speed += acceleration;
            // The test comes before the step, so the view can end slightly over 54: 53.9 becomes
            // 54.2, after 14 frames from 50.
            if (cam && cam->fieldOfView < 54) cam->fieldOfView += 0.3f;
        }
    } else {
        if (zv::Object* b = vehicle::at(booster, current_car)) b->setActive(false);
        if (cam && cam->fieldOfView > 50) cam->fieldOfView -= 0.3f;
        // Holding the brake keeps the speed; only coasting slows this variant down.
        if (!breakDn && Minspeed < speed) speed -= deceleration;
    }
    // These run even when the vehicle stands still, and after the pedals, so gear and skid
    // decisions use the speed just set.
    enginesound();
    skidmarks();
}

void playerControler2::lateUpdate() {
    // Kept out of update, so the early return there on pause does not skip it.
    pc_speed = speed;
}

void playerControler2::enginesound() {
    // The lambda captures this component, since the shift sequence has to be started on it.
    vehicle::engineStep(*this, kEngine, [this] { startSequence(hehe()); });
}

// The mark shows for the first 0.1 s of the shift; shiftEnds follows another 0.1 s later, so the
// whole takes about 0.2 s.
zv::Seq playerControler2::hehe() {
    vehicle::shiftBegins(*this);
    zv::setActive(skidmarks_new, true);
    co_await zv::wait(0.1f);
    zv::setActive(skidmarks_new, false);
    co_await zv::wait(0.1f);
    vehicle::shiftEnds(*this);
}

void playerControler2::skidmarks() {
    // The last argument picks the side. Both marks are hidden only when neither side passes the
    // test.
    if (vehicle::skidding(speed, acc_value, 1)) {
        zv::setActive(skidmarks_obj2, true);
    } else if (vehicle::skidding(speed, acc_value, -1)) {
        zv::setActive(skidmarks_obj1, true);
    } else {
        zv::setActive(skidmarks_obj1, false);
        zv::setActive(skidmarks_obj2, false);
    }
}

void playerControler2::btn_horn_pressed() {
    // Stays true until btn_horn_released, even when the object has no audio source to play.
    headlightsON = true;
    if (ad) {
        // Set before play, so that the horn sounds until it is stopped on release.
        ad->setLoop(true);
        ad->play();
    }
    for (auto& h : HeadLight)
        zv::setActive(h, true);
}

void playerControler2::btn_horn_released() {
    headlightsON = false;
    if (ad) ad->stop();
    for (auto& h : HeadLight)
        zv::setActive(h, false);
}

ZV_COMPONENT(playerControler2) {
    ZV_FIELDS(playerBody, innerPlayer, speed, Maxspeed, Minspeed, tilControlValue, booster, acceleration,
              deceleration, max_left, max_right, yValue, zValue, ad_gear, ad_exhaust, HeadLight, engineSound,
              tire_screech, Gear_sound, Exhaust_sound, Exhaust_GO, skidmarks_obj1, skidmarks_obj2,
              skidmarks_new, body_anim, carCamera, speed_update);
    ZV_HANDLERS(btn_horn_pressed, btn_horn_released);
}

ZV_STATICS(playerControler2, headlightsON, pc_speed)
