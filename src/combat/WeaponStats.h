#pragma once
// The garage's weapon figures of one vehicle: damage a hit, rocket reload and machine-gun cool-down, as
// the stage will use them (the stored tuning, or the first-run values the weapons write when it is missing).
#include <string>

#include "platform/ui/widgets.h"

class WeaponStats : public zv::Component {
  public:
    int vehicle = 0;
    zv::Ref<zv::Text> damage, reload, fireRate;
    // Vehicle 3 has no tuning keys: its projectiles keep their scene damage, its guns their scene cool-down
    // (the weapons prefab's), and its launcher reloads in 8 s.
    float sceneDamage = 40;
    float sceneFireRate = 0.2f;

    void onEnable() override;
    void update() override;

    struct Figures {
        int damage;
        float reload;  // seconds
        float fireRate;  // seconds between volleys
    };
    Figures figures() const;

  private:
    void show();
    Figures shown_{-1, -1, -1};
};
