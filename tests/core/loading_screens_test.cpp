// The start-up consent and the loading screens: what each shows and which scene it leads to, and when.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/counting_ads.h"
#include "common/fixture.h"
#include "core/NextLoading.h"
#include "core/PlayLoadingBar.h"
#include "core/SaveKeys.h"
#include "core/TimedBar.h"
#include "core/filler.h"
#include "economy/AdsManager.h"
#include "menus/taps.h"
#include "platform/services/ads.h"
#include "platform/services/system.h"
#include "platform/ui/widgets.h"

using namespace zv;

namespace {
// Records each address instead of opening a browser, and answers true so the caller sees the
// opening as a success.
struct OpenedUrls : SystemBackend {
    std::vector<std::string> opened;
    bool openUrl(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
    void keepScreenAwake(bool) override {}
};

}  // namespace

class StartUp : public test::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The backend is a raw pointer to a member of the fixture, so it is set before the scene
        // can use it and cleared in TearDown before the fixture dies.
        setSystemBackend(&urls);
        std::string err;
        // The policy test compares the opened page with linkAddress(), which reads what is loaded
        // here.
        ASSERT_TRUE(loadLinks(ZV_CONTENT_DIR, err)) << err;
        loadGameScene("Startup");
    }
    void TearDown() override {
        // The engine goes first, so the scene's objects are destroyed while the backend they may
        // call is still set.
        EngineFixture::TearDown();
        setSystemBackend(nullptr);
    }
    // Frames until the menu is loaded; -1 if it never is within `max`.
    int framesToMenu(int max = 120) {
        // Counts from 1, so the result is the number of frames run by this call; frames run before
        // it are not included.
        for (int f = 1; f <= max; ++f) {
            frames(1);
            if (scenes->activeName() == "MainMenu") return f;
        }
        return -1;
    }
    ::testing::AssertionResult tap(const char* path) {
        return test::tapWhenReady(path, [this] { frames(1); });
    }
    OpenedUrls urls;
};

TEST_F(StartUp, AFirstStartWaitsForConsentWithTheSpinnerStill) {
    frames(1);
    EXPECT_TRUE(store->hasKey(Key::privacy.name));
    EXPECT_EQ(store->getInt(Key::privacy.name), 0);
    Object* spinner = findByPath("Spinner");
    // 300 frames are five seconds, far beyond the 37 frames or so that the load takes once consent
    // is given.
    EXPECT_EQ(framesToMenu(300), -1) << "no load until the player answers";
    // Compared exactly with the identity, so even a single frame's turn before the answer would
    // fail.
    EXPECT_EQ(spinner->transform().rotation(), Quat::identity());
    EXPECT_TRUE(findByPath("Canvas/Privacy")->activeSelf());
    ASSERT_TRUE(tap("Canvas/Privacy/Accept"));
    EXPECT_EQ(store->getInt(Key::privacy.name), 1);
    EXPECT_FALSE(findByPath("Canvas/Privacy")->activeSelf());
    // 200 degrees a second: the threshold, about 116.4 degrees, is passed on the 35th frame; one frame's
    // wait, then the load at the end of the next.
    int f = framesToMenu();
    EXPECT_GE(f, 35);
    EXPECT_LE(f, 37);
    EXPECT_TRUE(urls.opened.empty());
}

TEST_F(StartUp, ReadingThePolicyOpensItsConfiguredPageAndCountsAsConsent) {
    ASSERT_TRUE(tap("Canvas/Privacy/ReadMore"));
    EXPECT_EQ(urls.opened, std::vector<std::string>{linkAddress("privacy_policy")});
    // Without this, a missing link would pass the check above, with an empty address on both
    // sides.
    EXPECT_FALSE(urls.opened.front().empty());
    EXPECT_EQ(store->getInt(Key::privacy.name), 1);
    EXPECT_GT(framesToMenu(), 0);
}

TEST_F(StartUp, ALaterStartHidesThePanelAndSpinsStraightIntoTheMenu) {
    store->setInt(Key::privacy.name, 1);
    // SetUp has already loaded the scene without consent, so it is loaded again for its start to
    // see the stored 1.
    loadGameScene("Startup");
    frames(1);
    EXPECT_FALSE(findByPath("Canvas/Privacy")->activeSelf());
    int f = framesToMenu();
    // One frame lower than after a tap on Accept, because the frame run above has already turned
    // the spinner once.
    EXPECT_GE(f, 34);
    EXPECT_LE(f, 36);
}

// --- Timed bars ------------------------------------------------------------------------------------

struct BarCase {
    const char* type;
    // Pasted straight after the "percent" field in the JSON, so a value that is not empty has to
    // begin with a comma.
    const char* extra;  // further fields of the component
    const char* from;  // the scene the bar sits in
    const char* leadsTo;
    const char* half;  // the percentage at one second of a two-second bar
    const char* marker;
    int markers;  // one-shot log lines over the whole fill
};
// GoogleTest finds this by argument-dependent lookup and prints it for a failing case instead of
// the raw bytes of the struct.
void PrintTo(const BarCase& c, std::ostream* os) {
    *os << c.type << " in " << c.from;
}

class TimedBars : public test::EngineFixture, public ::testing::WithParamInterface<BarCase> {
  protected:
    // A bar of `loadingTime` seconds in the scene `from`; returns the slider.
    Slider* place(const BarCase& c, float seconds) {
        // The scene comes first and the bar is built into it, so the bar has a current scene to
        // leave and is destroyed along with it.
        loadGameScene(c.from);
        // One object carries the slider, the text and the bar component, and "@Bar" points both
        // references back at that same object. The caller can therefore reach the text from the
        // returned slider.
        std::string json = std::string(R"({"objects": [{"name": "Bar", "components": [{"type": "Slider"},)") +
                           R"({"type": "Text"}, {"type": ")" + c.type + R"(", "loadingTime": )" +
                           std::to_string(seconds) + R"(, "loadingBar": "@Bar", "percent": "@Bar")" +
                           c.extra + "}]}]}";
        return build(json)[0]->getComponent<Slider>();
    }
};

TEST_P(TimedBars, FillOverTheirTimeShowTheirPercentageAndLoadTheirSceneWhenFull) {
    const BarCase& c = GetParam();
    // Zeroed so that the check at the end can tell a bar that writes this key from one that leaves
    // it alone.
    store->setInt(Key::levelnext.name, 0);
    Slider* bar = place(c, 2);
    Text* pct = bar->getComponent<Text>();
    // The reference turns false when the object is destroyed. The scene name cannot serve here, as
    // RestartLoadingBar goes from Stage_2 to Stage_2 and the name never changes.
    Ref<Object> old = &bar->object();
    // 60 frames of 1/60 s are one second of the two, so the slider stands at a half.
    frames(60);
    EXPECT_NEAR(bar->value(), 0.5f, 0.01f);
    EXPECT_EQ(pct->text, c.half);
    EXPECT_EQ(scenes->activeName(), c.from) << "not full yet";
    int loadedAt = -1;
    // Carries on from the 60 frames already run, so f is the total since the bar was placed: two
    // seconds are 120 frames, with up to two more allowed for the load.
    for (int f = 61; f <= 130 && loadedAt < 0; ++f) {
        frames(1);
        if (!old) loadedAt = f;  // the bar's scene is gone
    }
    EXPECT_GE(loadedAt, 120);
    EXPECT_LE(loadedAt, 122);
    EXPECT_EQ(scenes->activeName(), c.leadsTo);
    EXPECT_EQ(static_cast<int>(Log::count(c.marker)), c.markers);
    // The stored index is that of the scene the bar sat in, not of the MainMenu it leads to.
    if (std::string(c.type) == "NextLoadingBar")
        EXPECT_EQ(store->getInt(Key::levelnext.name), 3) << "the build index of Stage_2";
    else
        EXPECT_EQ(store->getInt(Key::levelnext.name), 0);
}

// The generated name joins the type and the target, because PlayLoadingBar appears twice and
// GoogleTest needs unique names within a suite.
INSTANTIATE_TEST_SUITE_P(
    EachBar, TimedBars,
    ::testing::Values(BarCase{"SplashLoadingBar", "", "Stage_1", "MainMenu", "50 %", "ADs", 1},
                      BarCase{"NextLoadingBar", "", "Stage_2", "MainMenu", "50%", "Ad", 2},
                      BarCase{"PlayLoadingBar", R"(, "stageno": 3)", "MainMenu", "Stage_3", "50%", "Ad", 2},
                      BarCase{"PlayLoadingBar", R"(, "stageno": 2)", "MainMenu", "Stage_2", "50%", "Ad", 2},
                      BarCase{"RestartLoadingBar", "", "Stage_2", "Stage_2", "50%", "Ad", 2},
                      BarCase{"LoadingBar", "", "Stage_1", "Startup", "50%", "Ad", 0}),
    [](const auto& info) { return std::string(info.param.type) + "To" + info.param.leadsTo; });

TEST(TimedBarText, PercentagesRoundHalfAwayFromZero) {
    struct Case {
        float value;
        const char* plain;
        const char* splash;
    };
    // 0.125 is the telling value: 12.5 becomes 13, where rounding half to even would give 12.
    for (const Case& c : {Case{0.456f, "46%", "46 %"}, Case{0.0f, "0%", "0 %"}, Case{0.005f, "1%", "1 %"},
                          Case{0.125f, "13%", "13 %"}, Case{1.0f, "100%", "100 %"}}) {
        EXPECT_EQ(TimedBar::percentText(c.value, false), c.plain) << c.value;
        EXPECT_EQ(TimedBar::percentText(c.value, true), c.splash) << c.value;
    }
}

// Borrows place() for plain TEST_F cases that pass their BarCase by hand. They have no parameter,
// so GetParam() must not be called in them.
class TimedBarFaults : public TimedBars {};

TEST_F(TimedBarFaults, ABarWithNoTimeOnAFrameOfNoTimeFillsInsteadOfStandingAtNaN) {
    Slider* bar = place(BarCase{"LoadingBar", "", "Stage_1", "Startup", "", "", 0}, 0);
    Ref<Object> old = &bar->object();
    // No elapsed time over a loading time of zero is 0/0, which is NaN, and a comparison such as
    // "at least 1" is false for NaN, so the bar would never count as full.
    engine->frame(0);  // the first frame of a scene can take no time at all
    EXPECT_FALSE(old) << "full at once (not NaN), loaded at the end of that frame";
    EXPECT_EQ(scenes->activeName(), "Startup");
}

TEST_F(TimedBarFaults, APlayBarWithNoStageChosenStillLeadsOnToTheDayStage) {
    for (int stageno : {0, 4, -1}) {
        // Cleared on each pass so that the count of one below covers this stage number alone.
        Log::clear();
        std::string extra = R"(, "stageno": )" + std::to_string(stageno);
        place(BarCase{"PlayLoadingBar", extra.c_str(), "MainMenu", "", "", "", 0}, 0.5f);
        // The half-second bar is full after 30 frames; the other ten leave room for the load.
        frames(40);
        EXPECT_EQ(scenes->activeName(), "Stage_1") << stageno;
        EXPECT_EQ(
            Log::count("PlayLoadingBar: no stage " + std::to_string(stageno) + " chosen, loading Stage_1"),
            1u);
        // Dropped here, the old scene manager is gone before the next one is built; a plain
        // reassignment would build the new one first.
        scenes.reset();
    }
    EXPECT_STREQ(PlayLoadingBar::stageFor(1), "Stage_1");
}

// --- The other loaders -----------------------------------------------------------------------------

class Loaders : public test::EngineFixture {
  protected:
    void TearDown() override {
        // The engine's objects, the ads manager among them, are destroyed while the network still
        // exists.
        EngineFixture::TearDown();
        setAdNetwork(nullptr);
    }
};

TEST_F(Loaders, TheInterstitialScreenLoadsTheNextSceneAfterItsWaitWithOrWithoutTheAd) {
    for (bool hehe : {false, true}) {
        auto net = std::make_unique<test::CountingAds>();
        // Kept for reading the counters after ownership moves to setAdNetwork().
        test::CountingAds* ads = net.get();
        setAdNetwork(std::move(net));
        AdsManager::Instance()->InitializeAds();
        loadGameScene("Startup");  // build index 1: the next is Stage_1
        store->setInt(Key::privacy.name, 0);  // the consent keeps the start-up screen from moving on
        auto* nl =
            build(
                std::string(
                    R"({"objects": [{"name": "Screen", "components": [{"type": "Image", "fillAmount": 0},)") +
                R"({"type": "NextLoading", "bar": "@Screen", "hehe": )" + (hehe ? "true" : "false") +
                "}]}]}")[0]
                ->getComponent<NextLoading>();
        // Turns false when the screen is destroyed with its scene, which is how the wait below
        // notices the load.
        Ref<NextLoading> ref = nl;
        frames(1);
        EXPECT_EQ(ads->shows, hehe ? 0 : 1) << "asked for at its start, not waited for";
        // With the first frame this makes 291 frames, or 4.85 s, just short of the wait; the loop
        // below goes on to at most 311, about 5.18 s.
        frames(290);
        EXPECT_EQ(scenes->activeName(), "Startup") << "five seconds, not less";
        for (int f = 0; f < 20 && ref; ++f)
            frames(1);
        EXPECT_FALSE(ref);
        EXPECT_EQ(scenes->activeName(), "Stage_1");
        EXPECT_EQ(ads->shows, hehe ? 0 : 1) << "one interstitial per screen";
        engine->destroyEverything();
        scenes.reset();
        // The flag is static and outlives the destroyed manager, so it is cleared by hand to let
        // the next pass initialize against its own network.
        AdsManager::isInitialized = false;
    }
}

TEST_F(Loaders, TheSpinnerTurnsAboutAHundredAndTwentyEightDegreesThenStopsAndLoadsNothing) {
    loadGameScene("Startup");
    Object* s = build(R"({"objects": [{"name": "Spin", "components": [{"type": "NextLoading1"}]}]})")[0];
    frames(1);
    EXPECT_EQ(Log::count("aya "), 1u);
    frames(120);
    // A turn by an angle about z stores the sine of half that angle in the quaternion's z, so
    // twice the arcsine gives the angle back. The minus sign is there because the spinner turns in
    // the negative direction.
    float turned = 2 * std::asin(-s->transform().rotation().z) * 180 / 3.14159265f;
    EXPECT_GT(turned, 128.3f);
    // The step is 200/60, about 3.33 degrees a frame: 38 steps reach 126.7 and 39 reach 130, which
    // lies within one step of the threshold.
    EXPECT_LT(turned, 128.3f + 200.0f / 60 + 0.01f) << "stops on the first frame past the threshold";
    Quat at = s->transform().rotation();
    frames(60);
    EXPECT_EQ(s->transform().rotation(), at);
    EXPECT_EQ(scenes->activeName(), "Startup");
    EXPECT_EQ(Log::count("aya "), 1u);
}

TEST_F(Loaders, TheFillerShowsItsButtonAfterThreeSecondsAndIsFullOneSecondLater) {
    // The image starts full and the button inactive, so both the emptying and the later appearance
    // show up as changes.
    auto roots = build(R"({"objects": [{"name": "Fill", "components": [{"type": "Image", "fillAmount": 1},
        {"type": "filler", "b1": "@Button"}]}, {"name": "Button", "active": false}]})");
    Image* im = roots[0]->getComponent<Image>();
    frames(1);
    EXPECT_LT(im->fillAmount, 0.01f) << "emptied when its screen starts";
    // 179 frames in all, about 2.98 s, so the button is still due; two more pass three seconds,
    // when the fill is three quarters.
    frames(178);
    EXPECT_FALSE(roots[1]->activeSelf());
    frames(2);
    EXPECT_TRUE(roots[1]->activeSelf());
    EXPECT_NEAR(im->fillAmount, 0.75f, 0.01f);
    // 242 frames in all are a little over four seconds, and the exact comparison with 1 shows that
    // the fill does not run past full.
    frames(61);
    EXPECT_EQ(im->fillAmount, 1);
}
