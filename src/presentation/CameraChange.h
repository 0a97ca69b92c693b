#pragma once
// The view key cycles normal, far and first-person camera objects; the switch lands 0.01 s later.
#include "platform/loop/sequence.h"
#include "platform/object/object.h"

class CameraChange : public zv::Component {
  public:
    zv::Ref<zv::Object> Normalcam, FarCam, FPCam;
    int CamMode = 0;

    void update() override;
    void NextView();  // the on-screen form of the key

  private:
    zv::Seq apply();
};
