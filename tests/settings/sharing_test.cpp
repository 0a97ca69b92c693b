// Sharing and the social buttons: the share sheet from the classic menu, its Copy through the desktop's
// clipboard, and the buttons greyed out once their page's reward was taken.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/fixture.h"
#include "core/SaveKeys.h"
#include "menus/taps.h"
#include "platform/desktop/desktop.h"
#include "platform/services/log.h"
#include "platform/services/system.h"
#include "platform/ui/widgets.h"
#include "settings/nativesharing.h"

using namespace zv;

class ShareSheet : public test::EngineFixture {
  protected:
    // The links are loaded before the scene, so the share button has its address from the start. A
    // failed assertion in SetUp keeps the test body from running.
    void SetUp() override {
        EngineFixture::SetUp();
        std::string err;
        ASSERT_TRUE(loadLinks(ZV_CONTENT_DIR, err)) << err;
        loadGameScene("ClassicMenu");
        frames(2);
    }
    ::testing::AssertionResult tap(const std::string& path) {
        return test::tapWhenReady(path, [this] { frames(1); });
    }
    // A missing object counts as not shown, so this can be asked before the sheet has ever been
    // created.
    static bool shown(const char* path) {
        Object* o = findByPath(path);
        return o && o->activeInHierarchy();
    }
    // Has no null check, unlike shown, so the sheet must be open when it is called.
    static std::string label(const char* path) { return findByPath(path)->getComponent<Text>()->text; }
};

TEST_F(ShareSheet, ShowsTheSubjectAndTheGamesLinkAndCopiesExactlyThatText) {
    const std::string link = linkAddress("store_page");
    // An empty link would make the comparisons below pass against an empty label and an empty
    // clipboard.
    ASSERT_FALSE(link.empty());
    ASSERT_TRUE(tap("Canvas/PlayPanel/Share"));
    EXPECT_FALSE(shown("ShareSheet")) << "the sheet opens at the end of the frame of the press";
    frames(1);
    EXPECT_TRUE(shown("ShareSheet"));
    EXPECT_EQ(label("ShareSheet/Subject"), "Zorvanta");
    EXPECT_EQ(label("ShareSheet/Text"), link);
    ASSERT_TRUE(tap("ShareSheet/Copy"));
    EXPECT_EQ(lastClipboardText(), link);
    ASSERT_TRUE(tap("ShareSheet/Close"));
    frames(1);
    EXPECT_FALSE(shown("ShareSheet"));
    EXPECT_NE(test::reachable("Canvas/PlayPanel/Share"), nullptr) << "the menu takes taps again";
}

TEST_F(ShareSheet, OneSheetAtATimeHoweverOftenShareIsPressed) {
    auto* share = findObjectOfType<nativesharing>();
    ASSERT_NE(share, nullptr);
    // Two presses within one frame come before any sheet is visible, and the one further down
    // comes while the sheet is up; both cases must add no second sheet.
    share->OnAndroidTextSharingClick();
    share->OnAndroidTextSharingClick();
    frames(1);
    EXPECT_TRUE(shown("ShareSheet"));
    share->OnAndroidTextSharingClick();
    frames(1);
    size_t opened = 0;
    // rfind with position 0 can match only at the start of the line, so it works as a prefix test;
    // lines that mention the words further in are not counted.
    for (const std::string& l : Log::lines())
        if (l.rfind("share: ", 0) == 0) ++opened;
    EXPECT_EQ(opened, 1u);
    share->OniOSTextSharingClick();
    // Closing must also clear whatever blocks a second sheet, or the next press would open
    // nothing.
    share->Close();
    share->OnAndroidTextSharingClick();
    frames(1);
    EXPECT_TRUE(shown("ShareSheet")) << "closed, it opens again";
}

// The desktop's clipboard, read back through SDL: a window is open, as in the game.
class DesktopShareSheet : public ShareSheet {
  protected:
    void SetUp() override {
        // The last argument, 0, keeps a video driver already chosen in the environment. It has to
        // be set before the window is opened, as SDL reads it when its video part starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ShareSheet::SetUp();
        WindowOptions o;
        o.width = 640;
        o.height = 360;
        o.hidden = true;
        o.vsync = false;
        std::string err;
        // A machine that cannot open a window reports the test as skipped and not as failed.
        // TearDown still runs after a skip, so close() is also called when open() did not succeed.
        if (!desktop.open(o, err)) GTEST_SKIP() << "no window: " << err;
    }
    // Undoes SetUp in reverse order: the window goes first, then the engine beneath it.
    void TearDown() override {
        desktop.close();
        ShareSheet::TearDown();
    }
    Desktop desktop;
};

TEST_F(DesktopShareSheet, CopyPutsTheExactTextOnTheClipboard) {
    // Puts a different text there first, so a Copy that never reaches the clipboard cannot pass on
    // an old content.
    SDL_SetClipboardText("something else");
    ASSERT_TRUE(tap("Canvas/PlayPanel/Share"));
    frames(1);
    ASSERT_TRUE(tap("ShareSheet/Copy"));
    char* text = SDL_GetClipboardText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), linkAddress("store_page"));
    // SDL allocates the returned text for the caller, who must free it with SDL_free; the
    // comparison above has already made its own copy.
    SDL_free(text);
    EXPECT_TRUE(SDL_HasClipboardText());
}

// The two social buttons: interactable exactly while their reward was not taken.
class SocialButtons : public test::EngineFixture {};

TEST_F(SocialButtons, EachGreysOutOnlyOnceItsOwnRewardWasTaken) {
    build(R"({"objects": [
        {"name": "Fb", "components": [{"type": "Button"}, {"type": "fbBtnDisable"}]},
        {"name": "Tw", "components": [{"type": "Button"}, {"type": "twBtnDisable"}]}
    ]})");
    struct Case {
        int fbDone, twDone;  // -1: missing
        bool fbOn, twOn;
    };
    // Only the value 1 greys a button out: missing, 0 and 2 all leave it on. In the row {2, 1} the
    // first button stays on and the second goes off, which also shows that neither reads the
    // other's key.
    const Case cases[] = {{-1, -1, true, true},
                          {1, -1, false, true},
                          {0, 1, true, false},
                          {2, 1, true, false},
                          {1, 1, false, false}};
    auto* fb = findByPath("Fb")->getComponent<Button>();
    auto* tw = findByPath("Tw")->getComponent<Button>();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fbDone << " " << c.twDone);
        // Without this a -1 would keep the value of the row before instead of leaving the key
        // missing.
        store->deleteAll();
        if (c.fbDone >= 0) store->setInt(Key::fbDone.name, c.fbDone);
        if (c.twDone >= 0) store->setInt(Key::twDone.name, c.twDone);
        // The same two buttons serve all rows, so one frame must be enough to follow the store in
        // both directions: the first goes off in the second row and comes back on in the third.
        frames(1);
        EXPECT_EQ(fb->interactable, c.fbOn);
        EXPECT_EQ(tw->interactable, c.twOn);
    }
}
