/*
 * Places the driving camera in lateUpdate(), after update() has read the view key. ChangeCamera()
 * changes cameraSwitchCount and the interior's visibility; lateUpdate() turns the count into
 * cameraMode, and the mode picks the step that moves the camera. fixedUpdate() copies in the
 * player's speed, which sets how tightly the chase closes up. Each lateUpdate() ends by storing
 * the camera and target positions that smoothApproach() needs next time.
 */
#include "presentation/CarCamera.h"

#include <cmath>

#include "gameplay/playerControler.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/loop/time.h"
#include "platform/physics/physics.h"
#include "platform/scene/registry.h"

void CarCamera::start() {
    cam = getComponent<zv::Camera>();
    transform().setPosition({2, 1, 55});
    transform().setRotation(zv::Quat::euler(0, -26, 0));
    // The listener gets an object of its own because lateUpdate() places it apart from the camera,
    // at the car's x.
    if (auto* own = getComponent<zv::AudioListener>()) zv::destroy(own);
    zv::Object* l = zv::Engine::current().createObject("Audio Listener", &transform());
    l->addComponent<zv::AudioListener>();
    audioListener = l;
    startSequence(showInterior());
}

zv::Seq CarCamera::showInterior() {
    co_await zv::wait(1.8f);
    zv::setActive(innerBody, true);
    zv::setActive(SariBody, true);
}

void CarCamera::ChangeCamera() {
    int c = cameraSwitchCount;
    cameraSwitchCount = c + 1;
    // Going from 0 to 1 shows the interior and going from 1 to 0 hides it. A count of 2, set when
    // the hood camera is missing, also hides it and ends at 0.
    zv::setActive(innerBody, c == 0);
    if (cameraSwitchCount > 1) cameraSwitchCount = 0;
}

void CarCamera::update() {
    if (zv::Input::getKeyDown(zv::Control::View)) ChangeCamera();
}

void CarCamera::fixedUpdate() {
    // playerRigid is filled by lateUpdate(), so the declared speed holds until the car's body has
    // been found there.
    if (playerRigid && pc) speed = pc->speed;
}

zv::Vec3 CarCamera::smoothApproach(zv::Vec3 P, zv::Vec3 Q, zv::Vec3 T, float k, float dt) {
    // Exact exponential approach to a target moving evenly from Q to T during the frame, so the
    // lag does not depend on frame rate. It divides by dt × k, so neither may be 0. For a target
    // resting at 10, a follower at 0 and t = 0.5, the result is 10 - 10 × 0.607 = 3.93.
    float t = dt * k;
    zv::Vec3 v = (T - Q) / t;
    zv::Vec3 f = P - Q + v;
    return T - v + f * std::exp(-t);
}

void CarCamera::turnToPitch(float pitch) {
    float dt = zv::Time::deltaTime();
    // Covers 2 × dt of the remaining turn, 4% in a 0.02 s frame. The goal has no yaw, so the -26
    // degrees set in start() ease out as well.
    transform().setRotation(zv::lerp(transform().rotation(), zv::Quat::euler(pitch, 0, 0), 2 * dt));
}

void CarCamera::approachTarget(float k) {
    float dt = zv::Time::deltaTime();
    if (zv::approximately(dt, 0)) return;  // no time passed: stay put
    transform().setPosition(smoothApproach(pastFollowerPosition, pastTargetPosition, targetPosition, k, dt));
}

void CarCamera::chaseStep() {
    rotation = 20;
    turnToPitch(rotation);
    zv::Object* car = playerCar.get();
    zv::Object* anchor = tpsCam.get();
    if (anchor) {
        zv::Vec3 a = anchor->transform().position();
        // The car gives the sideways position, the anchor the height and depth. Without an anchor,
        // the car's own position set by lateUpdate() stays the target.
        targetPosition = {car->transform().position().x, a.y, a.z};
    }
    // Keeps the rate above 0 for a standing car, as smoothApproach() divides by it. At speed 40,
    // damping 1 and 0.02 s the exponent is 0.8, which closes about 55% of the gap to a resting
    // target.
    if (speed <= 0) speed = 1;
    approachTarget(speed / DampingAngle);
}

void CarCamera::highStep() {
    rotation = 24;
    turnToPitch(rotation);
    zv::Vec3 p = playerCar->transform().position();
    targetPosition = zv::Vec3{0, p.y, p.z} - transform().forward() * distance;
    targetPosition.y = height;
    if (speed <= 0) speed = 1;
    float ramp = zv::clamp(static_cast<float>(zv::Time::timeSinceLevelLoad()) - 1.5f, 0, 0.85f);
    approachTarget(speed / 10 * ramp);
}

void CarCamera::hoodStep() {
    rotation = 16;
    turnToPitch(rotation);
    targetPosition = hoodCam->transform().position();
    transform().setPosition(targetPosition);
}

void CarCamera::lateUpdate() {
    zv::Object* car = playerCar.get();
    if (car) {
        zv::Rigidbody* body = car->getComponent<zv::Rigidbody>();
        // Looked up again in each pass, so a replaced car or body is picked up.
        if (body != playerRigid.get()) playerRigid = body;
    }
    if (!cam) cam = getComponent<zv::Camera>();
    if (car && playerRigid) {
        if (zv::Time::timeSinceLevelLoad() < 1.5) {
            transform().translate(zv::Vec3::forward() * (3 * zv::Time::deltaTime()), zv::Space::World);
        } else {
            target = car;
            targetPosition = car->transform().position();
            if (!gameover) {
                switch (cameraMode) {
                    case FPS:
                        if (hoodCam) {
                            hoodStep();
                            zv::setActive(mirrors, true);
                        } else {
                            cameraSwitchCount += 1;  // the view is missing: back to the chase view
                            ChangeCamera();
                        }
                        break;
                    case TPS:
                        if (tpsCam) {
                            highStep();
                        } else {
                            cameraSwitchCount += 1;
                            ChangeCamera();
                        }
                        break;
                    default:
                        chaseStep();
                        zv::setActive(mirrors, false);
                        break;
                }
            } else if (zv::Time::timeScale() >= 1) {
                zv::Vec3 p = transform().position();
                // Repeats the last frame's forward movement: a final step of 0.3 adds 0.3 in each
                // following frame. A backward step counts as 0.
                transform().setPosition({p.x, p.y, p.z + std::max(currentT, 0.0f)});
            }
            // Set after the switch, so a key press changes the view one frame later.
            cameraMode = cameraSwitchCount == 1 ? FPS : Top;
        }
    }
    zv::Vec3 me = transform().position();
    if (zv::Object* l = audioListener.get(); l && car)
        l->transform().setPosition({car->transform().position().x, me.y, me.z});
    // Stored in every pass, the opening drift included, so the first chase step starts from where
    // the camera really is.
    pastFollowerPosition = me;
    pastTargetPosition = targetPosition;
    currentT = me.z - oldT;
    oldT = me.z;
}

ZV_COMPONENT(CarCamera) {
    ZV_FIELDS(cameraSwitchCount, hoodCam, tpsCam, playerCar, gameover, distance, height, speed, mirrors, pc,
              DampingAngle, innerBody, SariBody);
    ZV_HANDLERS(ChangeCamera, btn_tpsRotationPlus, btn_tpsRotationMinus);
}
