#pragma once
// The menu's environment choice and its Start / Back button pair, the return to the level list after a
// finished level, and the developer buttons.
#include <vector>

#include "platform/loop/sequence.h"
#include "platform/object/object.h"

class MenuController;
class LocksController;

class My_Game_Controller : public zv::Component {
  public:
    std::vector<zv::Ref<zv::Object>> highlighters;  // one marker per environment button
    int slectedEnv = 0;
    int startCount = 0;  // step of the Start / Back pair; only 0 to 3 do something
    zv::Ref<MenuController> menuHost;
    zv::Ref<LocksController> lc;
    zv::Ref<zv::Object> devButtons;  // the developer buttons' panel, shown only when they are enabled

    // Developer buttons work in debug builds, or when ZORVANTA_DEV=1 is set: a shipped game has none.
    static inline bool developer = false;
    static bool developerDefault();

    void start() override;

    void EnvSetter(int value);
    void StartButtonHandler();
    void BackButtonHandler();
    void backtoLevels();

    void btn_addcash();
    void btn_reset();
    void btn_UnlockAll();

  private:
    zv::Seq garageStepAgain();
};
