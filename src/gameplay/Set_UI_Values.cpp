/*
 * Rereads the saved cash every frame, so a changed amount shows on the next update without any
 * notification.
 */
#include "gameplay/Set_UI_Values.h"

#include "core/SaveKeys.h"
#include "platform/scene/registry.h"
#include "platform/store/prefs.h"
#include "platform/ui/number_format.h"

void Set_UI_Values::update() {
    if (zv::Text* t = Cash_t.get())
        zv::formatNumber(t->text, zv::Prefs::GetInt(Key::Cash), "#,#");  // 0 shows empty
}

ZV_COMPONENT(Set_UI_Values) {
    ZV_FIELDS(Cash_t);
}
