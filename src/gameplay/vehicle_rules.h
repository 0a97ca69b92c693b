#pragma once
// Rules both vehicle controllers share.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/render/visuals.h"
#include "platform/services/log.h"

#include "platform/object/object.h"

namespace vehicle {

// The entry for a vehicle index, or null past the array.
template <class T>
T* at(const std::vector<zv::Ref<T>>& v, int i) {
    return i >= 0 && i < static_cast<int>(v.size()) ? v[i].get() : nullptr;
}

// The stored vehicle index, raised to 0 if negative. An index this scene has no vehicle for would
// index past the per-vehicle arrays: it is logged and vehicle 0 drives instead.
inline int selectedVehicle(int stored, size_t vehicles, const char* who) {
    int i = std::max(0, stored);
    if (vehicles > 0 && i >= static_cast<int>(vehicles)) {
        zv::log(std::string(who) + ": no vehicle " + std::to_string(i) + " in this scene, driving vehicle 0");
        i = 0;
    }
    return i;
}

// Gear bands: 1 below 25, 2 below 35, 3 below 50, 4 from 50.
inline int speedBand(float speed) {
    return speed < 25 ? 1 : speed < 35 ? 2 : speed < 50 ? 3 : 4;
}

// Skid marks show on the side the tilt leans to: side = 1 for positive tilt, -1 for negative.
inline bool skidding(float speed, float acc, float side) {
    float a = acc * side;
    return (speed > 30 && a > 0.3f) || (speed > 19 && a > 0.8f) || (speed > 50 && a > 0.2f);
}

// Engine pitch per gear: step up and cap while accelerating, step down to a floor otherwise.
struct GearTune {
    float step, cap, fall, floor;
};
struct EngineTune {
    GearTune gears[5];  // index 0 is unused: gear 0 only exists before the first frame
    float heldVolume, releasedVolume;
};

// Gears, gear-shift effects and engine pitch, the same for both controllers; `shift` starts one
// gear-shift effect on the controller.
template <class Controller, class Shift>
void engineStep(Controller& c, const EngineTune& t, Shift shift) {
    int band = speedBand(c.speed);
    zv::AudioSource* eng = c.engineSound.get();
    zv::Animator* body = at(c.body_anim, c.current_car);
    if (c.accaratorDn) {
        if (!c.not_once) {
            if (body) body->setBool("race", true);
            c.not_once = true;
        }
        // A shift effect only when the band is one above the gear; any other change is silent.
        if (band >= 2) {
            if (c.gear == band - 1) shift();
            c.gear = band;
        } else if (c.gear == 4) {
            c.gear = 1;
        }
        if (c.flag) return;
        if (c.gear == 0) {
            c.gear = 1;
            return;
        }
        if (eng) {
            eng->setVolume(t.heldVolume);
            if (eng->pitch < t.gears[c.gear].cap) eng->setPitch(eng->pitch + t.gears[c.gear].step);
        }
        return;
    }
    c.not_once = false;
    if (body) body->setBool("race", false);
    c.gear = band;
    if (eng) {
        eng->setVolume(t.releasedVolume);
        if (eng->pitch >= t.gears[c.gear].floor) eng->setPitch(eng->pitch - t.gears[c.gear].fall);
    }
}

// The gear-shift effect's first and last steps; the skid marks between them differ per controller.
template <class Controller>
void shiftBegins(Controller& c) {
    c.flag = true;
    if (zv::Animator* body = at(c.body_anim, c.current_car)) body->setBool("disco", true);
    if (c.ad) c.ad->playOneShot(c.tire_screech);
    if (c.ad_gear) c.ad_gear->playOneShot(c.Gear_sound);
    if (c.ad_exhaust) c.ad_exhaust->playOneShot(c.Exhaust_sound);
    zv::setActive(c.Exhaust_GO, true);
    if (zv::AudioSource* eng = c.engineSound.get()) {
        eng->setVolume(0);
        eng->setPitch(0.5f);
    }
}

template <class Controller>
void shiftEnds(Controller& c) {
    if (zv::Animator* body = at(c.body_anim, c.current_car)) body->setBool("disco", false);
    zv::setActive(c.Exhaust_GO, false);
    c.flag = false;
}

}  // namespace vehicle
