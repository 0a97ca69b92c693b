/*
 * Keeps two highlights exclusive: a choice of 0 or 1 shows one and hides the other.
 */
#include "settings/MySettingsCheck.h"

#include "platform/scene/registry.h"

void MySettingsCheck::btnClicked(int choice) {
    if (choice != 0 && choice != 1) return;
    zv::setActive(bg1, choice == 0);
    zv::setActive(bg2, choice == 1);
}

ZV_COMPONENT(MySettingsCheck) {
    ZV_FIELDS(bg1, bg2);
    ZV_HANDLERS(btnClicked);
}
