/*
 * Shows the page with the given index and hides the others; an index outside the list is ignored.
 */
#include "settings/SettingsPages.h"

#include "platform/scene/registry.h"

void SettingsPages::show(int page) {
    if (page < 0 || page >= static_cast<int>(pages.size())) return;
    for (size_t i = 0; i < pages.size(); ++i)
        zv::setActive(pages[i], static_cast<int>(i) == page);
}

ZV_COMPONENT(SettingsPages) {
    ZV_FIELDS(pages);
    ZV_HANDLERS(show);
}
