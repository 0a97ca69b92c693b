/*
 * Fills and opens a share dialog, and copies its text or closes it on request. Both the dialog and
 * Copy() use the body set in the constructor.
 */
#include "settings/nativesharing.h"

#include "platform/scene/registry.h"
#include "platform/services/log.h"
#include "platform/services/system.h"

nativesharing::nativesharing() : body(zv::linkAddress("store_page")) {}

void nativesharing::OnAndroidTextSharingClick() {
    startSequence(shareAtEndOfFrame());
}

// Waits for the end of the frame, then looks at the sheet, so two presses in one frame still open
// it once.
zv::Seq nativesharing::shareAtEndOfFrame() {
    co_await zv::endOfFrame();
    zv::Object* s = sheet.get();
    if (!s) {
        zv::log("share: no sheet on this screen");
        co_return;
    }
    if (s->activeSelf()) co_return;  // a second press while it is up opens no second one
    // The texts are filled before the sheet is shown, so it never appears with old ones.
    if (zv::Text* t = subjectText.get()) t->text = subject;
    if (zv::Text* t = bodyText.get()) t->text = body;
    s->setActive(true);
    zv::log("share: " + subject + " | " + body);
}

void nativesharing::RateUs() {
    zv::openUrl("store_rating");
}

void nativesharing::Copy() {
    zv::setClipboardText(body);
}

void nativesharing::Close() {
    zv::setActive(sheet, false);
}

ZV_COMPONENT(nativesharing) {
    ZV_FIELDS(sheet, subjectText, bodyText);
    ZV_HANDLERS(OnAndroidTextSharingClick, OniOSTextSharingClick, RateUs, Copy, Close);
}
