/*
 * Steps CamMode through 0, 1 and 2 and back to 0, then starts a short sequence that switches the
 * three camera objects to match.
 */
#include "presentation/CameraChange.h"

#include "platform/input/input.h"
#include "platform/scene/registry.h"

void CameraChange::update() {
    if (zv::Input::getKeyDown(zv::Control::View)) NextView();
}

void CameraChange::NextView() {
    CamMode = CamMode >= 2 ? 0 : CamMode + 1;
    startSequence(apply());
}

zv::Seq CameraChange::apply() {
    // CamMode is read after the wait, so a sequence still waiting when the mode changes again
    // applies the newer mode.
    co_await zv::wait(0.01f);
    if (CamMode == 0) {  // the far camera is left as it is
        zv::setActive(Normalcam, true);
        zv::setActive(FPCam, false);
    } else if (CamMode == 1) {
        zv::setActive(FarCam, true);
        zv::setActive(FPCam, false);
        zv::setActive(Normalcam, false);
    } else {
        zv::setActive(FPCam, true);
        zv::setActive(FarCam, false);
        zv::setActive(Normalcam, false);
    }
}

ZV_COMPONENT(CameraChange) {
    ZV_FIELDS(Normalcam, FarCam, FPCam, CamMode);
    ZV_HANDLERS(NextView);
}
