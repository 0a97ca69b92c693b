/*
 * Moves the pressed button's panel in or out according to one shared flag, which flips on every
 * press, so directions alternate whichever buttons are used.
 */
#include "menus/dropdown.h"

#include "menus/menu_rules.h"
#include "platform/scene/registry.h"

void dropdown::toggle(const zv::Ref<zv::PanelMotion>& panel) {
    bool wasOn = m_BottomLeft_IsOn;
    m_BottomLeft_IsOn = !wasOn;
    if (wasOn)
        menu::out(panel);
    else
        menu::in(panel);
}

ZV_COMPONENT(dropdown) {
    ZV_FIELDS(m_BottomLeft_A1, m_BottomLeft_A2, m_BottomLeft_A3, m_BottomLeft_A4, m_BottomLeft_IsOn);
    ZV_HANDLERS(OnButton_BottomLeft, OnButton_BottomLeft1, OnButton_BottomLeft2, OnButton_BottomLeft3);
}
