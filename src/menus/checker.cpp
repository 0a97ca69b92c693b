/*
 * Turns a static flag into a single backtoLevels call at start.
 */
#include "menus/checker.h"

#include "gameplay/UI_Controller.h"
#include "menus/My_Game_Controller.h"
#include "platform/object/statics.h"
#include "platform/scene/registry.h"

void checker::start() {
    if (!UI_Controller::next_wala_kaam) return;
    // The flag outlives this component, so clearing it keeps a later menu start from repeating the
    // jump.
    UI_Controller::next_wala_kaam = false;
    My_check_flag = true;
    if (mgc) mgc->backtoLevels();
}

ZV_COMPONENT(checker) {
    ZV_FIELDS(mgc);
}

ZV_STATICS(checker, My_check_flag)
