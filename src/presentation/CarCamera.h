#pragma once
// The driving scene's main camera: follows the player's vehicle in a chase, high or hood view, drifts
// forward on its own at the start and after a wreck, and carries the scene's audio listener.
#include "platform/loop/sequence.h"
#include "platform/object/object.h"
#include "platform/render/visuals.h"

namespace zv {
class Rigidbody;
}
class playerControler;

class CarCamera : public zv::Component {
  public:
    enum CameraMode { Top = 0, TPS = 1, FPS = 2 };

    CameraMode cameraMode = Top;
    zv::Ref<zv::Object> audioListener;
    int cameraSwitchCount = 0;  // 0 selects the chase view, 1 the hood view
    zv::Ref<zv::Object> hoodCam, tpsCam;
    float targetFieldOfView = 50, topFOV = 48, tpsFOV = 60, fpsFOV = 65;  // stored, not applied
    zv::Ref<zv::Object> playerCar;
    zv::Ref<zv::Rigidbody> playerRigid;
    bool gameover = false;
    zv::Ref<zv::Camera> cam;
    zv::Vec3 targetPosition{0, 0, 50};
    zv::Vec3 pastFollowerPosition, pastTargetPosition;
    float distance = 8;
    float height = 8.5f;
    float rotation = 26;
    float currentT = 0, oldT = 0;
    float speed = 40;
    float maxShakeAmount = 0.00025f;
    zv::Ref<zv::Object> mirrors;
    bool flag = false;
    zv::Ref<playerControler> pc;
    float tps_rotationValue = 0, tps_damping = 0;
    zv::Ref<zv::Object> target;
    float DampingAngle = 1;
    zv::Ref<zv::Object> innerBody, SariBody;

    void ChangeCamera();
    void btn_tpsRotationPlus() { DampingAngle += 0.1f; }
    void btn_tpsRotationMinus() { DampingAngle -= 0.1f; }

    // The smooth approach from the previous camera and target positions towards a new target.
    static zv::Vec3 smoothApproach(zv::Vec3 pastPosition, zv::Vec3 pastTarget, zv::Vec3 target, float k,
                                   float dt);

    void start() override;
    void update() override;
    void fixedUpdate() override;
    void lateUpdate() override;

  private:
    void chaseStep();
    void highStep();
    void hoodStep();
    void turnToPitch(float pitch);
    void approachTarget(float k);
    zv::Seq showInterior();
};
