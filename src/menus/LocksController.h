#pragma once
// What is open in the menu: career levels, environments and the two endless modes. Sells environments
// for cash, opens the modes by rewarded video, preselects the highest open level and scrolls the strip
// of level buttons to it.
#include <string>
#include <vector>

#include "platform/object/object.h"
#include "platform/ui/widgets.h"

class MenuController;

class LocksController : public zv::Component {
  public:
    std::vector<zv::Ref<zv::Button>> Levels;  // index i is career level i + 1
    std::vector<zv::Ref<zv::Image>> Locks;  // the badge on each level button
    std::string lockImage, tickImage;  // sprites
    bool check = false;  // skips the per-frame refresh of level and environment locks
    std::vector<zv::Ref<zv::Button>> envs;  // only their count is used
    std::vector<zv::Ref<zv::Object>> Locks_env;  // the lock overlay of each environment button
    zv::Ref<MenuController> menuHost;
    zv::Ref<zv::Object> panalStages;  // the strip carrying the level buttons, moved sideways
    zv::Ref<zv::Object> Mode_lock1, Mode_lock2;  // overlays on the infinite and free-ride buttons

    // Price of environment `envno` (1 to 10), or 0 for a number that is not for sale.
    static int environmentPrice(int envno);
    // World x of the level strip for a "LevelsUnlocked" value.
    static float stripX(int levelsUnlocked);

    void start() override;
    void update() override;

    void btn_unlock_env(int envno);
    void selectlatest();
    void fromNext();
    void unlockmode1();
    void unlockmode2();
    void giveRewardsonVideo();

  private:
    void offerVideo(int rewardType);
};
