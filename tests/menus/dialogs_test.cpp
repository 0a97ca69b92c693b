// The menu's dialogs and notices, reached by taps from the main screen: each opens and closes; the
// store links and the social pages open their configured pages; the social rewards are paid once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SaveKeys.h"
#include "menus/menu_scene.h"
#include "platform/services/log.h"
#include "platform/services/system.h"

using namespace zv;

namespace {
// The platform's side of opening a page: records what was asked, and can refuse as a phone might.
class PageRecorder final : public SystemBackend {
  public:
    // The address is recorded before the answer is given, so a refused page still appears in the
    // list.
    bool openUrl(const std::string& url) override {
        opened.push_back(url);
        return opens;
    }
    // No test here looks at the screen lock, so the request is dropped.
    void keepScreenAwake(bool) override {}
    std::vector<std::string> opened;
    // Pages open by default; the social reward test sets this to false to play a phone that
    // refuses.
    bool opens = true;
};
}  // namespace

// Shared setup for the dialog tests: the configured links are loaded and a recorder stands in for
// the platform, so a test can tap through the menu and read which pages were asked for. Tests call
// openMenu() themselves, after writing the saved keys they need.
class Dialogs : public test::MenuScene {
  protected:
    void SetUp() override {
        MenuScene::SetUp();
        std::string err;
        // A fatal failure leaves SetUp here, with the links' own error text in the message.
        ASSERT_TRUE(loadLinks(ZV_CONTENT_DIR, err)) << err;
        setSystemBackend(&pages);
        // Both flags are in the store before a test calls openMenu(), so the menu starts with them
        // already at 1.
        store->setInt(Key::FT.name, 1);
        store->setInt(Key::firsttimesync.name, 1);
    }
    void TearDown() override {
        // The recorder is a member of this fixture, so the system must let go of its address
        // before the fixture is destroyed.
        setSystemBackend(nullptr);
        MenuScene::TearDown();
    }
    ::testing::AssertionResult tapAll(const std::vector<std::string>& paths) {
        // Stops at the first tap that fails and returns that tap's own result, so the failure
        // speaks of the step that broke and not of a later one.
        for (const std::string& p : paths)
            if (auto r = tap(p); !r) return r;
        return ::testing::AssertionSuccess();
    }
    // GoogleTest builds a new fixture for each test, so the list of opened pages starts empty.
    PageRecorder pages;
};

// One way into a dialog and one way out. The name becomes part of the test's name, so it has to be
// unique in the table and made of letters and digits.
struct DialogCase {
    const char* name;
    std::vector<std::string> open;  // taps from the main screen
    const char* panel;
    const char* close;  // the tap that takes it out
};
class EachDialog : public Dialogs, public ::testing::WithParamInterface<DialogCase> {};

// Opens a dialog, closes it and then uses the main screen again. The last tap matters: a panel can
// be gone from view while something still blocks the buttons below it.
TEST_P(EachDialog, OpensByTapsAndItsCloserTakesItOut) {
    const DialogCase& c = GetParam();
    openMenu();
    ASSERT_TRUE(tapAll(c.open));
    rest();
    EXPECT_TRUE(shown(c.panel));
    // This has force for the rows that pass through the More list; the daily gift opens straight
    // from the main screen.
    EXPECT_FALSE(shown("Canvas/More")) << "the list makes way for the dialog it opens";
    ASSERT_TRUE(tap(c.close));
    rest();
    EXPECT_FALSE(shown(c.panel));
    EXPECT_TRUE(pages.opened.empty()) << "closing opens no page";
    EXPECT_TRUE(tap("Canvas/RightBar/Play")) << "the main screen takes taps again";
}

// The daily gift has two rows because it has two closers. MoreGames is closed by its No here,
// since its Yes opens a page and is covered by the StoreLink table.
INSTANTIATE_TEST_SUITE_P(
    Table, EachDialog,
    ::testing::Values(
        DialogCase{"DailyGiftX",
                   {"Canvas/RightBar/DailyGift"},
                   "Canvas/DailyGift/Panel",
                   "Canvas/DailyGift/Panel/Close"},
        DialogCase{"DailyGiftLater",
                   {"Canvas/RightBar/DailyGift"},
                   "Canvas/DailyGift/Panel",
                   "Canvas/DailyGift/Panel/Later"},
        DialogCase{"FollowUs",
                   {"Canvas/RightBar/More", "Canvas/More/FollowUs"},
                   "Canvas/FollowUs",
                   "Canvas/FollowUs/Close"},
        DialogCase{"MoreGames",
                   {"Canvas/RightBar/More", "Canvas/More/MoreGames"},
                   "Canvas/MoreGames",
                   "Canvas/MoreGames/No"},
        DialogCase{
            "RateUs", {"Canvas/RightBar/More", "Canvas/More/RateUs"}, "Canvas/RateUs", "Canvas/RateUs/Later"},
        DialogCase{"Privacy",
                   {"Canvas/RightBar/More", "Canvas/More/Privacy"},
                   "Canvas/PrivacyOptions",
                   "Canvas/PrivacyOptions/Close"},
        DialogCase{"Tips", {"Canvas/RightBar/More", "Canvas/More/Tips"}, "Canvas/Tips", "Canvas/Tips/Ok"},
        DialogCase{"Credits",
                   {"Canvas/RightBar/More", "Canvas/More/Credits"},
                   "Canvas/Credits",
                   "Canvas/Credits/Ok"},
        DialogCase{"TruckPrices",
                   {"Canvas/RightBar/More", "Canvas/More/Trucks"},
                   "Canvas/TruckPrices",
                   "Canvas/TruckPrices/Ok"}),
    [](const auto& info) { return std::string(info.param.name); });

// Opens the More list twice: first to close it by its own button, which must leave main1 at 0,
// then to go on to Tips, which must set it to 5. The list therefore also has to open again after
// being closed.
TEST_F(Dialogs, TheMoreListClosesAndTheTipsDialogMarksThePlayFlow) {
    openMenu();
    ASSERT_TRUE(tap("Canvas/RightBar/More"));
    rest();
    EXPECT_TRUE(shown("Canvas/More"));
    ASSERT_TRUE(tap("Canvas/More/Close"));
    rest();
    EXPECT_FALSE(shown("Canvas/More"));
    EXPECT_EQ(store->getInt(Key::main1.name), 0);
    ASSERT_TRUE(tapAll({"Canvas/RightBar/More", "Canvas/More/Tips"}));
    // Read with no rest() before it, so the tap itself must have written the value.
    EXPECT_EQ(store->getInt(Key::main1.name), 5);
}

// Goes two dialogs deep twice, first to the policy and then to the withdrawal. Each inner dialog
// is closed without touching the privacy dialog, which must still be there at the end.
TEST_F(Dialogs, PrivacyChoicesStackOverThePrivacyDialogAndTheirNoKeepsConsent) {
    openMenu();
    ASSERT_TRUE(tapAll({"Canvas/RightBar/More", "Canvas/More/Privacy", "Canvas/PrivacyOptions/ReadPolicy"}));
    rest();
    EXPECT_TRUE(shown("Canvas/ReadPolicy"));
    ASSERT_TRUE(tap("Canvas/ReadPolicy/Open"));
    rest();
    // Comparing the whole list also rules out a page opened twice or an extra one.
    EXPECT_EQ(pages.opened, std::vector<std::string>{"https://zorvanta.example/privacy"});
    EXPECT_TRUE(shown("Canvas/ReadPolicy")) << "the dialog stays after the page opens";
    ASSERT_TRUE(tap("Canvas/ReadPolicy/Close"));
    ASSERT_TRUE(tap("Canvas/PrivacyOptions/Withdraw"));
    rest();
    EXPECT_TRUE(shown("Canvas/Withdraw"));
    ASSERT_TRUE(tap("Canvas/Withdraw/No"));
    rest();
    EXPECT_FALSE(shown("Canvas/Withdraw"));
    EXPECT_TRUE(shown("Canvas/PrivacyOptions"));
    EXPECT_FALSE(quitRequested());
    // An absent key passes, and so does a value other than 0. Only a stored 0 fails, which is what
    // a withdrawal made by mistake would leave.
    EXPECT_FALSE(store->hasKey(Key::privacy.name) && store->getInt(Key::privacy.name) == 0);
}

// The dialog and button fields are full paths that are tapped in turn after the More button; panel
// is what must be gone once the page has been asked for.
struct LinkCase {
    const char* name;
    const char* dialog;  // the entry of the More list
    const char* button;
    const char* page;
    const char* panel;
};
class StoreLink : public Dialogs, public ::testing::WithParamInterface<LinkCase> {};

// The recorder accepts the page here, so this covers the closing of the dialog after a successful
// opening.
TEST_P(StoreLink, OpensItsConfiguredPageAndTakesTheDialogOut) {
    const LinkCase& c = GetParam();
    openMenu();
    ASSERT_TRUE(tapAll({"Canvas/RightBar/More", c.dialog, c.button}));
    rest();
    EXPECT_EQ(pages.opened, std::vector<std::string>{c.page});
    EXPECT_FALSE(shown(c.panel));
}

// The expected pages must match the links that SetUp loads from the content directory, so a change
// there has to be repeated here.
INSTANTIATE_TEST_SUITE_P(
    Table, StoreLink,
    ::testing::Values(LinkCase{"RateUs", "Canvas/More/RateUs", "Canvas/RateUs/Rate",
                               "https://store.example/apps/zorvanta/rate", "Canvas/RateUs"},
                      LinkCase{"MoreGames", "Canvas/More/MoreGames", "Canvas/MoreGames/Yes",
                               "https://store.example/developers/zorvanta-team", "Canvas/MoreGames"}),
    [](const auto& info) { return std::string(info.param.name); });

// The keys are held by reference, so a row has to name key objects that outlive the tests, as the
// Key constants do.
struct SocialCase {
    const char* button;
    const char* label;
    const char* page;
    const IntKey& done;
    const IntKey& select;
    const char* other;  // the other page's button, left alone
};
class SocialReward : public Dialogs, public ::testing::WithParamInterface<SocialCase> {};

// The reward is paid even when the page cannot be shown (the phone refuses): the button promises it.
TEST_P(SocialReward, PaysOneHundredOnceOpensItsPageAndStaysTakenAfterARestart) {
    const SocialCase& c = GetParam();
    // A starting balance other than zero shows that the reward is added and not just set: 250 +
    // 100 = 350.
    store->setInt(Key::Cash.name, 250);
    pages.opens = false;
    openMenu();
    ASSERT_TRUE(tapAll({"Canvas/RightBar/More", "Canvas/More/FollowUs"}));
    rest();
    EXPECT_EQ(findByPath(c.label)->getComponent<Text>()->text, "+100 cash");
    ASSERT_TRUE(tap(c.button));
    // The request is recorded although the recorder refuses it, so the page was asked for and the
    // reward did not depend on the answer.
    EXPECT_EQ(pages.opened, std::vector<std::string>{c.page});
    EXPECT_EQ(store->getInt(Key::Cash.name), 350);
    EXPECT_EQ(store->getInt(c.done.name), 1);
    EXPECT_EQ(store->getInt(c.select.name), 1);
    EXPECT_FALSE(shown(c.button)) << "hidden: it cannot be pressed again";
    EXPECT_EQ(findByPath(c.label)->getComponent<Text>()->text, "Taken");
    // The two pages are rewarded separately: taking one must leave the other on offer.
    EXPECT_TRUE(shown(c.other));

    // Drops the loaded scenes but keeps the store, so the second openMenu() has only the saved
    // keys to go by, as after a restart.
    scenes.reset();
    openMenu();
    ASSERT_TRUE(tapAll({"Canvas/RightBar/More", "Canvas/More/FollowUs"}));
    rest();
    EXPECT_FALSE(shown(c.button));
    EXPECT_EQ(findByPath(c.label)->getComponent<Text>()->text, "Taken");
    EXPECT_TRUE(shown(c.other));
    EXPECT_EQ(store->getInt(Key::Cash.name), 350) << "paid once per installation";
}

// The rows mirror each other: the button of one is the untouched button of the other.
INSTANTIATE_TEST_SUITE_P(Table, SocialReward,
                         ::testing::Values(SocialCase{"Canvas/FollowUs/Page1", "Canvas/FollowUs/Taken1",
                                                      "https://social-one.example/zorvanta", Key::fbDone,
                                                      Key::facebookselect, "Canvas/FollowUs/Page2"},
                                           SocialCase{"Canvas/FollowUs/Page2", "Canvas/FollowUs/Taken2",
                                                      "https://social-two.example/zorvanta", Key::twDone,
                                                      Key::twitterselect, "Canvas/FollowUs/Page1"}));

// --- Owned trucks -----------------------------------------------------------------------------------

class OwnedTruck : public Dialogs, public ::testing::WithParamInterface<int> {};

// Buys a truck through the whole play flow, then presses Buy for it again.
TEST_P(OwnedTruck, BuyingItAgainChargesNothingAndTheBarGoesOut) {
    const int v = GetParam();
    // Indexed by vehicle number. Entry 0 only fills the place, since the table runs vehicles 1 to
    // 3.
    const int prices[] = {0, 4000, 10000, 15000};
    // Enough for exactly two purchases. For vehicle 1 that is 8000: the first leaves 4000, and a
    // wrong second charge would succeed and leave 0, so a lack of cash cannot hide it.
    store->setInt(Key::Cash.name, 2 * prices[v]);
    openMenu();
    ASSERT_TRUE(tapAll({"Canvas/RightBar/Play", "Canvas/FlowBar/Next", "Canvas/FlowBar/Next",
                        "Canvas/GarageVehicles/Vehicle" + std::to_string(v), "Canvas/GarageVehicles/Buy",
                        "Canvas/PurchaseBar/Buy", "Canvas/Unlocked/Ok"}));
    // Confirms that the first purchase was charged, without which the unchanged balance below
    // would prove nothing.
    EXPECT_EQ(store->getInt(Key::Cash.name), prices[v]);
    ASSERT_TRUE(tapAll({"Canvas/GarageVehicles/Buy", "Canvas/PurchaseBar/Buy"}));
    rest();
    EXPECT_EQ(store->getInt(Key::Cash.name), prices[v]) << "owned: charged once";
    EXPECT_EQ(store->getInt(Key::CarsUnlockedN.at(v)->name), 1);
    EXPECT_FALSE(shown("Canvas/PurchaseBar"));
    EXPECT_FALSE(shown("Canvas/Unlocked")) << "nothing new to announce";
    EXPECT_FALSE(shown("Canvas/NotEnoughCash"));
}

// Vehicle 0 is left out: at a price of 0 its balance could not show a second charge.
INSTANTIATE_TEST_SUITE_P(Table, OwnedTruck, ::testing::Values(1, 2, 3));
