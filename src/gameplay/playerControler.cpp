/*
 * Moves the chosen vehicle forward by its speed and sideways by filtered tilt, and derives lights,
 * sound, marks and field of view from the same state. awake picks the model; start seeds the
 * filter and launches the sequence that sets the running speed. An unpaused update filters the
 * tilt, moves, clamps, and then handles pedals, engine and skid marks, so the later steps work
 * with this frame's values. lateUpdate publishes the speed for readers that hold no reference.
 */
#include "gameplay/playerControler.h"

#include <algorithm>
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
void setAll(const std::vector<zv::Ref<zv::Object>>& v, bool a) {
    for (auto& r : v)
        zv::setActive(r, a);
}
void setIndex(const std::vector<zv::Ref<zv::Object>>& v, int i, bool a) {
    // The lookup result is tested, so an index that yields no object changes nothing.
    if (zv::Object* o = vehicle::at(v, i)) o->setActive(a);
}

constexpr vehicle::EngineTune kEngine = {{{0, 0, 0, 0},
                                          {0.0099f, 2.0f, 0.005f, 0.5f},
                                          {0.009f, 2.0f, 0.005f, 0.8f},
                                          {0.007f, 1.9f, 0.005f, 1.0f},
                                          {0.005f, 1.8f, 0.005f, 1.5f}},
                                         1.0f,
                                         0.5f};

}  // namespace

void playerControler::awake() {
    current_car = vehicle::selectedVehicle(zv::Prefs::GetInt(Key::SelectedPlayerCarIndex), innerPlayer.size(),
                                           "playerControler");
    ad = getComponent<zv::AudioSource>();
    // The same index addresses all three lists and booster, so they must keep one order. Other
    // entries are not switched off here and have to start hidden.
    setIndex(innerPlayer, current_car, true);
    setIndex(innerPlayerBody, current_car, true);
    setIndex(innerPlayerBodySteering, current_car, true);
}

void playerControler::start() {
    // The defaults give 0.2 / 1 = 0.2, so a frame closes a fifth of the gap to the raw reading.
    // The kernel width must not be 0.
    LowPassFilterFactor = AccelerometerUpdateInterval / LowPassKernelWidthInSeconds;
    // Seeding with the real tilt keeps the filter from easing in from an unrelated value during
    // the first frames.
    lowPassValue = zv::Input::acceleration();
    startSequence(thik());
}

zv::Seq playerControler::thik() {
    co_await zv::wait(3);
    // Replaces whatever speed the pedals have reached by then.
    speed = 20;
}

// A smooth call moves lowPassValue part of the way to the new reading: with a factor of 0.2, x
// goes from 0 towards 0.5 as 0.1, then 0.18. A raw call overwrites the stored value too, so later
// smoothing continues from that reading.
zv::Vec3 playerControler::filterAccelValue(bool smooth) {
    zv::Vec3 a = zv::Input::acceleration();
    if (!smooth) {
        lowPassValue = a;
        return a;
    }
    lowPassValue = zv::lerp(lowPassValue, a, LowPassFilterFactor);
    return lowPassValue;
}

void playerControler::update() {
    if (UI_Controller::GamePaused) return;
    acc_value = filterAccelValue(true).x;
    // With no speed or with tild off the vehicle stays put, but the pedals below still run, so the
    // accelerator can start it from rest.
    if (tild && speed > 0) {
        turningTilt();
        // Follows the move so that the body is checked where this frame has left it.
        limits();
    }
    for (auto* a : {anim_blend.get(), anim_blendt1.get(), anim_blendt2.get(), anim_blendt3.get()})
        if (a) a->setFloat("lota", acc_value);
    if (anim_blend2) anim_blend2->setFloat("lota2", acc_value);
    pedals();
    enginesound();
    skidmarks();
}

void playerControler::lateUpdate() {
    pc_speed = speed;
}

void playerControler::turningTilt() {
    zv::Object* body = playerBody.get();
    zv::Object* inner = vehicle::at(innerPlayer, current_car);
    if (body && inner) {
        float x = body->transform().position().x;
        // At the default left limit of -3 the body is outside this range, so the model stands
        // upright there.
        if (x > -2.95f && x < 4.55f) {
            // The x of the body's rotation quaternion, used as degrees, as the tuning was made with.
            float qx = body->transform().rotation().x;
            inner->transform().setRotation(zv::Quat::euler(qx, acc_value * yValue, acc_value * zValue));
        } else {
            inner->transform().setRotation(zv::Quat::euler(0, 0, 0));
        }
    }
    float dt = zv::Time::deltaTime();
    // A tilt of 0.1 with tilControlValue 50 moves 5 units per second sideways; both directions
    // scale with the frame time.
    transform().translate({acc_value * tilControlValue * dt, 0, speed * dt}, zv::Space::Self);
}

void playerControler::limits() {
    zv::Object* body = playerBody.get();
    if (!body) return;
    float x = body->transform().position().x;
    bool applies = true;
    float limit = 0;
    if (x < max_left)
        limit = max_left;
    else if (x > max_right)
        limit = max_right;
    else
        applies = false;
    if (applies) {
        tempPos_x = limit;
        // A body at -3.4 with max_left -3 goes back to -3, at a fixed height and with the z of
        // this object, which has already moved forward.
        body->transform().setPosition({limit, 0.614f, transform().position().z});
        // Switches the hit sound on once per contact. The tests above are strict, so a body
        // resting exactly on a limit counts as clear and the sound goes off.
        if (!side_bool) {
            zv::setEnabled(ad_side_hit, true);
            side_bool = true;
        }
    } else {
        side_bool = false;
        zv::setEnabled(ad_side_hit, false);
    }
}

void playerControler::pedals() {
    zv::Camera* cam = zv::Camera::main();
    if (accaratorDn) {
        // At top speed the lights, booster, marks and field of view keep their last state.
        if (speed >= Maxspeed) return;
        setAll(Back_lights, false);
        setIndex(booster, current_car, true);
        // The limit is tested before the step, so speed can end just above it: 199.95 becomes
        // 200.05.
        speed += acceleration;
        // A missing camera component falls back to 56, which is about 20 frames of widening from
        // 50.
        float limit = carCamera && carCamera->cameraSwitchCount == 1 ? 58.0f : 56.0f;
        if (cam && cam->fieldOfView < limit) cam->fieldOfView += 0.3f;
        setAll(skidmarks_new, false);
        return;
    }
    setAll(Back_lights, true);
    setIndex(booster, current_car, false);
    if (cam && cam->fieldOfView > 50) cam->fieldOfView -= 0.3f;
    // Nothing is taken off at or below Minspeed, so releasing the pedal does not stop the vehicle:
    // with a floor of 10 and steps of 0.1, 10.05 ends at 9.95.
    if (Minspeed < speed) speed -= breakDn ? deceleration : deceleration2;
    setAll(skidmarks_new, breakDn);
}

void playerControler::enginesound() {
    // The gear rules are shared with playerControler2; the callback lets them start this class's
    // own shift sequence.
    vehicle::engineStep(*this, kEngine, [this] { startSequence(hehe()); });
}

// One shift spans two waits of 0.1 s. The first three marks show during the first wait and the
// fourth is hidden; the second wait passes without marks before shiftEnds is called.
zv::Seq playerControler::hehe() {
    vehicle::shiftBegins(*this);
    for (int i = 0; i < static_cast<int>(skidmarks_new.size()) && i < 4; ++i)
        zv::setActive(skidmarks_new[i], i < 3);
    co_await zv::wait(0.1f);
    setAll(skidmarks_new, false);
    co_await zv::wait(0.1f);
    vehicle::shiftEnds(*this);
}

void playerControler::skidmarks() {
    // Each side switches on its own list, and both lists go off when neither side skids.
    if (vehicle::skidding(speed, acc_value, 1)) {
        setAll(skidmarks_obj2, true);
    } else if (vehicle::skidding(speed, acc_value, -1)) {
        setAll(skidmarks_obj1, true);
    } else {
        setAll(skidmarks_obj1, false);
        setAll(skidmarks_obj2, false);
    }
}

void playerControler::btn_horn_pressed() {
    headlightsON = true;
    // The audio source comes from awake and may be absent; the lights switch either way. Looping
    // holds the horn until the release handler stops it.
    if (ad) {
        ad->setLoop(true);
        ad->play();
    }
    setAll(HeadLight, true);
    setAll(police_lights, true);
}

void playerControler::btn_horn_released() {
    headlightsON = false;
    if (ad) ad->stop();
    setAll(HeadLight, false);
    setAll(police_lights, false);
}

ZV_COMPONENT(playerControler) {
    ZV_FIELDS(playerBody, innerPlayer, innerPlayerBody, innerPlayerBodySteering, speed, Maxspeed, Minspeed,
              tilControlValue, booster, anim_blend, anim_blendt1, anim_blendt2, anim_blendt3, anim_blend2,
              accaratorDn, breakDn, tild, gameover, acc_value, acceleration, deceleration, deceleration2,
              max_left, max_right, yValue, zValue, ad_gear, ad_exhaust, HeadLight, engineSound,
              AccelerometerUpdateInterval, LowPassKernelWidthInSeconds, gear, flag, tire_screech, Gear_sound,
              Exhaust_sound, Exhaust_GO, skidmarks_obj1, skidmarks_obj2, skidmarks_new, body_anim,
              current_car, Back_lights, police_lights, carCamera, ad_side_hit);
    ZV_HANDLERS(btn_sensPlus, btn_sensMinus, YValueplus, YValueminus, ZValueplus, ZValueminus,
                btn_horn_pressed, btn_horn_released);
}

ZV_STATICS(playerControler, headlightsON, pc_speed)
