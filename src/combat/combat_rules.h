#pragma once
// What the player's weapons share: the mount tags, the per-vehicle tuning, the pool of copies that the
// weapons fire (made once, reused, so steady frames create nothing) and the swept contact of fast
// projectiles.
#include <vector>

#include "platform/object/object.h"

namespace CombatTag {
inline constexpr std::string_view gun = "gun";  // rocket mount
inline constexpr std::string_view cartilage = "cartilage";  // casing mount of the launcher
inline constexpr std::string_view gun_bullet1 = "gun_bullet1";  // machine-gun mounts of vehicle 0
inline constexpr std::string_view gun_bullet2 = "gun_bullet2";
}  // namespace CombatTag

namespace combat {

// The vehicle index from the store; 0 to 3 are vehicles, anything else is kept as read.
int selectedVehicle();

// Copies of one template, handed out active at a place and taken back (deactivated) when their time is
// up. A copy still out when all are taken makes the pool grow by one: that is a creation, which a
// pool sized for the weapon's rate never makes in steady frames.
class CopyPool {
  public:
    void reserve(zv::Object* tmpl, int count);
    // An active copy at `pos` / `rot`, back in the pool after `life` seconds of game time.
    zv::Object* take(zv::Object* tmpl, zv::Vec3 pos, zv::Quat rot, float life);
    // Takes back the copies whose time is up; call once a frame.
    void tick();
    // Takes back the copies that switched themselves off before their time was up (a round spent on a hit).
    // For an owner that may fire faster than its copies' time allows; the copies stay off.
    void reclaimSpent();
    int live() const;
    int size() const { return static_cast<int>(slots_.size()); }

  private:
    struct Slot {
        zv::Ref<zv::Object> copy;
        double until = 0;
        bool out = false;
    };
    zv::Object* make(zv::Object* tmpl);
    zv::Ref<zv::Object> template_;
    std::vector<Slot> slots_;
};

}  // namespace combat
