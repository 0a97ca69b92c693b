/*
 * Saves the environment choice and walks the menu's Start and Back steps by moving
 * MenuController's panels in and out. startCount is the state both buttons share: Start acts on
 * the current count and then raises it, Back acts on it and then lowers it, so Start's case 0
 * pairs with Back's case 1. The developer handlers write the prefs directly and return early
 * unless developer is set.
 */
#include "menus/My_Game_Controller.h"

#include <cstdlib>
#include <cstring>

#include "core/SaveKeys.h"
#include "menus/LocksController.h"
#include "menus/MenuController.h"
#include "menus/menu_rules.h"
#include "platform/object/statics.h"
#include "platform/scene/registry.h"
#include "platform/services/log.h"
#include "platform/store/prefs.h"

using menu::in;
using menu::out;
using zv::Prefs;

bool My_Game_Controller::developerDefault() {
#ifndef NDEBUG
    return true;
#else
    const char* v = std::getenv("ZORVANTA_DEV");
    // The null test must come first, because getenv returns null for an unset variable and strcmp
    // may not be given null. Only the exact text 1 enables the buttons.
    return v && std::strcmp(v, "1") == 0;
#endif
}

namespace {
// The constant exists for its initialiser, which runs during static initialisation and replaces
// the false that developer starts with.
[[maybe_unused]] const bool kDeveloperSet =
    (My_Game_Controller::developer = My_Game_Controller::developerDefault());
}  // namespace

void My_Game_Controller::start() {
    Prefs::InitIfMissing(Key::SelectedEnv);
    slectedEnv = Prefs::GetInt(Key::SelectedEnv);
    menu::lightOnly(highlighters, slectedEnv);
    zv::setActive(devButtons, developer);
}

void My_Game_Controller::EnvSetter(int value) {
    slectedEnv = value;
    Prefs::SetInt(Key::SelectedEnv, value);
    menu::lightOnly(highlighters, value);
    Prefs::SetInt(Key::SelectedEnv, value);
}

void My_Game_Controller::StartButtonHandler() {
    MenuController* m = menuHost.get();
    if (m) {
        // From 0 in career mode, the first press brings in the start dialog, the second swaps it
        // for the career panel, and the third calls TapToContinue and leaves 3, where another
        // press moves nothing.
        switch (startCount) {
            case 0:
                out(m->m_RightBar);
                in(m->m_StartLeftBar);
                in(m->m_StartDialogBox);
                in(m->m_StartbackBar);
                break;
            case 1:
                if (lc) lc->selectlatest();
                out(m->m_StartDialogBox);
                // BackButtonHandler repeats this test at step 2, so the panel opened here is the
                // one it takes out.
                if (Prefs::GetInt(Key::selectedMode) != 0)
                    in(m->Mine_Track_screen);
                else
                    in(m->m_careerlevel);
                in(m->m_BottomBar);
                break;
            case 2:
                m->TapToContinue();
                break;
            default:
                break;
        }
    }
    ++startCount;
}

void My_Game_Controller::BackButtonHandler() {
    MenuController* m = menuHost.get();
    if (m) {
        switch (startCount) {
            case 1:
                out(m->m_StartLeftBar);
                out(m->m_StartDialogBox);
                out(m->m_StartbackBar);
                out(m->m_careernext);
                out(m->m_careerlevel);
                out(m->Mine_Track_screen);
                in(m->m_RightBar);
                in(m->m_BottomBar);
                break;
            case 2:
                in(m->m_StartDialogBox);
                if (Prefs::GetInt(Key::selectedMode) != 0)
                    out(m->Mine_Track_screen);
                else
                    out(m->m_careerlevel);
                break;
            case 3:
                out(m->Mine_Track_screen);
                in(m->m_careernext);
                break;
            default:
                break;
        }
    }
    --startCount;
}

void My_Game_Controller::backtoLevels() {
    if (MenuController* m = menuHost.get()) m->GarrageButton1();
    // The garage step runs twice, once above and once 0.1 seconds later; the sequence fetches
    // menuHost again after its wait instead of holding a pointer across it.
    startSequence(garageStepAgain());
}

zv::Seq My_Game_Controller::garageStepAgain() {
    co_await zv::wait(0.1f);
    if (MenuController* m = menuHost.get()) m->GarrageButton1();
}

void My_Game_Controller::btn_addcash() {
    // The handler checks the flag itself, so it does not depend on the button panel being hidden.
    if (!developer) return;
    Prefs::SetInt(Key::Cash, Prefs::GetInt(Key::Cash) + 1000);
}

void My_Game_Controller::btn_reset() {
    if (!developer) return;
    Prefs::DeleteAll();  // progress, settings and first-run markers alike
}

void My_Game_Controller::btn_UnlockAll() {
    if (!developer) return;
    Prefs::SetInt(Key::Cash, 10000);  // replaces the balance
    Prefs::SetInt(Key::LevelsUnlocked, 10);
    Prefs::SetInt(Key::envsUnlocked, 10);
    Prefs::SetInt(Key::Modelock1, 1);
    Prefs::SetInt(Key::Modelock2, 1);
}

ZV_COMPONENT(My_Game_Controller) {
    ZV_FIELDS(highlighters, slectedEnv, startCount, menuHost, lc, devButtons);
    ZV_HANDLERS(EnvSetter, StartButtonHandler, BackButtonHandler, backtoLevels, btn_addcash, btn_reset,
                btn_UnlockAll);
}

ZV_STATICS(My_Game_Controller, developer)
