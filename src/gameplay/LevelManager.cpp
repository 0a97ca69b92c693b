/*
 * Runs a career level from start to completion. Starting loads the goal for the selected level,
 * each update copies the distance PlayerChecks has measured, and reaching the goal launches a
 * sequence that shows the result and unlocks the next level. The static completion flag is what
 * other components read to know the run is over.
 */
#include "gameplay/LevelManager.h"

#include <string>

#include "combat/FireChecker.h"
#include "core/SaveKeys.h"
#include "gameplay/PlayerChecks.h"
#include "gameplay/UI_Controller.h"
#include "gameplay/complete_stats.h"
#include "platform/object/statics.h"
#include "platform/scene/registry.h"
#include "platform/services/analytics.h"
#include "platform/services/log.h"
#include "platform/store/prefs.h"

using zv::Prefs;

int LevelManager::goalForLevel(int level) {
    static constexpr int kGoals[] = {1200,  2000,  4000,  6000,  8000,  10000,
                                     12000, 14000, 16000, 20000, 30000, 60000};
    if (level < 0 || level > 11) return -1;
    return kGoals[level];
}

// Clears the statics here because they outlive a scene and would carry the last run's result into
// this one.
void LevelManager::awake() {
    levelCompletednow = false;
    once = false;
    FireChecker::enemies_killed = 0;
    complete_stats::runPaid = false;  // a new run has been paid nothing
}

void LevelManager::start() {
    zv::setActive(ad_player, true);
    once = false;
    zv::Analytics::levelStart(Prefs::GetInt(Key::selectedLevel));
    UI_Controller::GamePaused = false;
    zv::AudioListener::setVolume(Prefs::GetFloat(Key::CurVolALL));
    if (Prefs::GetInt(Key::selectedMode) == 0) {
        currentLevel = Prefs::GetInt(Key::selectedLevel);
        distanceTraveld = 0;
        // A level outside 0 to 11 yields -1 and keeps the distanceToTravel already set.
        if (int goal = goalForLevel(currentLevel); goal >= 0) distanceToTravel = goal;
    }
    zv::setActive(Controls, true);
    hogya = true;
}

void LevelManager::update() {
    // Tested against last frame's distance, so completion starts the frame after the goal is reached.
    if (Prefs::GetInt(Key::selectedMode) == 0 && hogya && distanceTraveld >= distanceToTravel && !once) {
        startSequence(lol());
        once = true;
    }
    distanceTraveld = zv::roundToInt(PlayerChecks::Distance_traveled);
    // Places the finish line once, when 184 m or less remain: with a goal of 1200, from 1016 m on.
    // Detaching it stops it moving with its parent.
    if (distanceToTravel - distanceTraveld <= 184 && !fFalg) {
        fFalg = true;
        if (zv::Object* line = Fline.get()) {
            zv::Vec3 p = line->transform().position();
            line->transform().setPosition({0, p.y, p.z});
            line->transform().setParent(nullptr, true);
            line->setActive(true);
        }
    }
}

zv::Seq LevelManager::lol() {
    // Raised before the wait, so that hazards are ignored and the countdown stops during these
    // three seconds.
    levelCompletednow = true;
    zv::setEnabled(ad_compelte, true);
    zv::setActive(Controls, false);
    co_await zv::wait(3);
    int unlocked = Prefs::GetInt(Key::LevelsUnlocked);
    zv::log(std::to_string(unlocked) + "<" + std::to_string(currentLevel));
    // Opens one level at a time, and replaying a level at or below the unlocked number changes
    // nothing.
    if (unlocked < currentLevel) Prefs::SetInt(Key::LevelsUnlocked, unlocked + 1);
    if (fade) {
        fade->FadeIn();
        fade->FadeOut();
    }
    zv::setActive(ad_player, false);
    UI_Controller::GamePaused = true;
    zv::Analytics::levelComplete(Prefs::GetInt(Key::selectedLevel));
    zv::setActive(levelCompleted, true);
    zv::setActive(Fireworks, true);
    stopAllSequences();
}

void LevelManager::shoga() {
    UI_Controller::GamePaused = true;
    zv::setActive(levelCompleted, true);
    stopAllSequences();
}

ZV_COMPONENT(LevelManager) {
    ZV_FIELDS(currentLevel, distanceToTravel, distanceTraveld, levelCompleted, Controls, fade, once,
              ad_compelte, hogya, Fireworks, Fline, fFalg, ad_player);
    ZV_HANDLERS(shoga);
}

ZV_STATICS(LevelManager, levelCompletednow)
