#pragma once
// The in-game buttons: pause, resume, restart, home and next, and the process-wide pause flag.
#include "platform/object/object.h"

class LevelManager;
class my_hehe2;

class UI_Controller : public zv::Component {
  public:
    zv::Ref<zv::Object> PausePanel;
    static inline bool GamePaused = false;
    zv::Ref<LevelManager> lm;
    zv::Ref<my_hehe2> TimeSetter;  // kept for the scene; this component does not use it
    static inline bool next_wala_kaam = false;
    zv::Ref<zv::Object> Loadingmenu;

    void start() override;
    void btn_pause();
    void btN_resume();
    void btn_restart();
    void btn_home();
    void btn_next();
};
