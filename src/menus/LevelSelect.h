#pragma once
// The classic level select: day, night and snow grids of ten levels with lock covers on levels 2 to
// 10; a level button records the level, opens the vehicle panel and aims the loading bar at its stage.
#include "core/PlayLoadingBar.h"
#include "platform/audio/audio.h"
#include "platform/object/object.h"

class LevelSelect : public zv::Component {
  public:
    using ObjRef = zv::Ref<zv::Object>;
    ObjRef Levelpanal, btn_back, btn_back_stage;
    ObjRef load_2, load_3, load_4, load_5, load_6, load_7, load_8, load_9, load_10;
    ObjRef Night_load_2, Night_load_3, Night_load_4, Night_load_5, Night_load_6, Night_load_7, Night_load_8,
        Night_load_9, Night_load_10;
    ObjRef Snow_load_2, Snow_load_3, Snow_load_4, Snow_load_5, Snow_load_6, Snow_load_7, Snow_load_8,
        Snow_load_9, Snow_load_10;
    ObjRef DayPanal, NightPanal, SnowPanal, ShopPanel;
    zv::Ref<PlayLoadingBar> bar;
    ObjRef cam, Cam_1;
    zv::Ref<zv::AudioSource> source;
    ObjRef BackButtonDay, BackButtonNight, BackButtonSnow;

    // The classic grids open as the career opens: each of "un_lock", "un_lock_Night" and "un_lock_Snow"
    // is raised to the number of open career levels ("LevelsUnlocked" + 1, at most 10). Never lowered.
    static void raiseClassicUnlocks();

    void back_level();

#define ZV_LEVEL_HANDLERS(n) \
    void level_##n() {       \
        pick(0, n);          \
    }                        \
    void Nightlevel_##n() {  \
        pick(1, n);          \
    }                        \
    void Snowlevel_##n() {   \
        pick(2, n);          \
    }
    ZV_LEVEL_HANDLERS(1)
    ZV_LEVEL_HANDLERS(2)
    ZV_LEVEL_HANDLERS(3)
    ZV_LEVEL_HANDLERS(4)
    ZV_LEVEL_HANDLERS(5)
    ZV_LEVEL_HANDLERS(6)
    ZV_LEVEL_HANDLERS(7)
    ZV_LEVEL_HANDLERS(8)
    ZV_LEVEL_HANDLERS(9)
    ZV_LEVEL_HANDLERS(10)
#undef ZV_LEVEL_HANDLERS

    void start() override;
    void update() override;

  private:
    // env 0 day, 1 night, 2 snow; n 1 to 10.
    void pick(int env, int n);
};
