#pragma once
// Four drop-down panels that share one open flag.
#include "platform/object/object.h"
#include "platform/ui/widgets.h"

class dropdown : public zv::Component {
  public:
    zv::Ref<zv::PanelMotion> m_BottomLeft_A1, m_BottomLeft_A2, m_BottomLeft_A3, m_BottomLeft_A4;
    bool m_BottomLeft_IsOn = false;

    void OnButton_BottomLeft() { ToggleBottomLeft(); }
    void OnButton_BottomLeft1() { ToggleBottomLeft1(); }
    void OnButton_BottomLeft2() { ToggleBottomLeft2(); }
    void OnButton_BottomLeft3() { ToggleBottomLeft3(); }
    void ToggleBottomLeft() { toggle(m_BottomLeft_A1); }
    void ToggleBottomLeft1() { toggle(m_BottomLeft_A2); }
    void ToggleBottomLeft2() { toggle(m_BottomLeft_A3); }
    void ToggleBottomLeft3() { toggle(m_BottomLeft_A4); }

  private:
    // One flag for all four: a toggle after another panel was opened takes its own panel out.
    void toggle(const zv::Ref<zv::PanelMotion>& panel);
};
