#pragma once
// The spine of a run: the career distance goal, the finish line and the completion sequence.
#include "core/QuonFade.h"
#include "platform/audio/audio.h"
#include "platform/loop/sequence.h"
#include "platform/object/object.h"

class LevelManager : public zv::Component {
  public:
    int currentLevel = 0;
    int distanceToTravel = 0;  // metres
    int distanceTraveld = 0;  // metres, rounded
    zv::Ref<zv::Object> levelCompleted;
    zv::Ref<zv::Object> Controls;
    zv::Ref<QuonFade> fade;
    bool once = false;
    zv::Ref<zv::AudioSource> ad_compelte;
    bool hogya = false;
    static inline bool levelCompletednow = false;
    zv::Ref<zv::Object> Fireworks;
    zv::Ref<zv::Object> Fline;
    bool fFalg = false;
    zv::Ref<zv::Object> ad_player;

    // Career goal for levels 0 to 11; -1 for any other level.
    static int goalForLevel(int level);

    void shoga();

    void awake() override;
    void start() override;
    void update() override;

  private:
    zv::Seq lol();
};
