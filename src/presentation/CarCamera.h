#pragma once
// The driving scene's main camera: follows the player's vehicle in a chase, high or hood view.
#include "platform/object/object.h"

class CarCamera : public zv::Component {
  public:
    enum CameraMode { Top = 0, TPS = 1, FPS = 2 };

    CameraMode cameraMode = Top;
    int cameraSwitchCount = 0;  // 0 selects the chase view, 1 the hood view
    zv::Ref<zv::Object> hoodCam, tpsCam;
    float targetFieldOfView = 50, topFOV = 48, tpsFOV = 60, fpsFOV = 65;
    zv::Ref<zv::Object> playerCar;
    bool gameover = false;
    float DampingAngle = 1;
    zv::Ref<zv::Object> mirrors, innerBody, SariBody;

    void ChangeCamera();
};
