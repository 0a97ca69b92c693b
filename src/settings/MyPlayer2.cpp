/*
 * Shows the mission box after a timed fade, either on request or from start() when careerStart is
 * set and the stored mode is 0.
 */
#include "settings/MyPlayer2.h"

#include "core/SaveKeys.h"
#include "platform/scene/registry.h"
#include "platform/store/prefs.h"

void MyPlayer2::start() {
    if (careerStart && zv::Prefs::GetInt(Key::selectedMode) == 0) CallDialogueBox();
}

void MyPlayer2::CallDialogueBox() {
    startSequence(missionBox());  // each call its own: calls do not cancel one another
}

// Fades in at 5 seconds, out at 5.5, and shows the box at 5.7.
zv::Seq MyPlayer2::missionBox() {
    co_await zv::wait(5);
    if (af) af->FadeIn();
    co_await zv::wait(0.5f);
    if (af) af->FadeOut();
    co_await zv::wait(0.2f);
    zv::setActive(Mission, true);
}

ZV_COMPONENT(MyPlayer2) {
    ZV_FIELDS(Mission, af, careerStart);
    ZV_HANDLERS(CallDialogueBox);
}
