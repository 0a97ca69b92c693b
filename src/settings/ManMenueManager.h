#pragma once
// The stage menu: a main panel (play, music and sound switches, store links, quit confirmation), a
// strip of fifteen level buttons, a play panel with the vehicle preview, and a loading bar into
// "GamePlay". Its switches live in the store and are applied again at every start.
#include "platform/audio/audio.h"
#include "platform/loop/sequence.h"
#include "platform/object/object.h"
#include "platform/ui/widgets.h"

class ManMenueManager : public zv::Component {
  public:
    using ObjRef = zv::Ref<zv::Object>;
    ObjRef man_panal, stage_panal, play_panal, panalStages, bacck_truck, txt_loading, btn_quit,
        panal_menur_btn;
    ObjRef music_manager, btn_musicON, btn_musicOFF, btn_soundON, btn_soundOFF;
    ObjRef load_2, load_3, load_4, load_5, load_6, load_7, load_8, load_9, load_10;
    zv::Ref<zv::Text> ScoreText;
    zv::AudioClip button_sound;
    zv::Ref<zv::AudioSource> Sound_Source;
    zv::Ref<zv::Slider> loadingBar;  // 0 to 1
    float loadingTime = 3;  // seconds
    bool ads1 = false;
    bool loaded = false;
    int LEVEL_NEXT = 0;

    // The strip's sideways shift that shows level `levelNext` (units of the strip's layout).
    static float stripShift(int levelNext);

    void play();
    void click_stage_1();
    void click_stage_2();
    void click_stage_3() {}
    void back_stage();
    void back();
#define ZV_STAGE_LEVEL(n) \
    void level_##n() {    \
        chooseLevel(n);   \
    }
    ZV_STAGE_LEVEL(1)
    ZV_STAGE_LEVEL(2)
    ZV_STAGE_LEVEL(3)
    ZV_STAGE_LEVEL(4)
    ZV_STAGE_LEVEL(5)
    ZV_STAGE_LEVEL(6)
    ZV_STAGE_LEVEL(7)
    ZV_STAGE_LEVEL(8)
    ZV_STAGE_LEVEL(9)
    ZV_STAGE_LEVEL(10)
    ZV_STAGE_LEVEL(11)
    ZV_STAGE_LEVEL(12)
    ZV_STAGE_LEVEL(13)
    ZV_STAGE_LEVEL(14)
    ZV_STAGE_LEVEL(15)
#undef ZV_STAGE_LEVEL
    void newTRuck();
    void newTRuck_back();
    void play_level();
    void music_ON();
    void music_Off();
    void game_soundOF();
    void game_soundOn();
    void quit();
    void no_quit();
    void more();
    void rateUS();

    void start() override;
    void update() override;

  private:
    void click();
    void chooseLevel(int n);
    void backKey();
    zv::Seq playSequence();
};
