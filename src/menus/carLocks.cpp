/*
 * Sets the lock icons of vehicles 1 to 3 from their purchase keys. refresh works from the saved
 * keys alone and keeps no state, so it can be run again after a purchase.
 */
#include "menus/carLocks.h"

#include "core/SaveKeys.h"
#include "menus/menu_rules.h"
#include "platform/scene/registry.h"
#include "platform/store/prefs.h"

using zv::Prefs;

namespace {
void show(const std::vector<zv::Ref<zv::Object>>& v, int i, bool on) {
    if (zv::Object* o = menu::at(v, i)) o->setActive(on);
}
}  // namespace

void carLocks::refresh() {
    show(locks, 0, false);
    for (int n = 1; n <= 3; ++n) {
        show(locks, n, true);
        show(locks2, n, true);
    }
    for (int n = 1; n <= 3; ++n)
        Prefs::InitIfMissing(*Key::CarsUnlockedN.at(n));
    for (int n = 1; n <= 3; ++n) {
        // Only the value 1 counts as bought; any other keeps both icons showing.
        bool owned = Prefs::GetInt(*Key::CarsUnlockedN.at(n)) == 1;
        show(locks, n, !owned);
        show(locks2, n, !owned);
    }
}

ZV_COMPONENT(carLocks) {
    ZV_FIELDS(locks, locks2);
    ZV_HANDLERS(refresh);
}
