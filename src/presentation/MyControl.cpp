/*
 * Sets the shared Boost on press and clears it on release; flag_my stays set after a press.
 */
#include "presentation/MyControl.h"

#include "platform/object/statics.h"
#include "platform/scene/registry.h"

void MyControl::OnPress() {
    Boost = true;
    flag_my = true;
}

void MyControl::OnRelease() {
    Boost = false;
}

ZV_COMPONENT(MyControl) {
    ZV_FIELDS(Cam, flag_my);
    ZV_HANDLERS(OnPress, OnRelease);
}
ZV_STATICS(MyControl, Boost)
