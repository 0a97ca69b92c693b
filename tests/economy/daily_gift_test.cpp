// The daily gift as a player meets it: whole launches of the menu on the real store file, each on its
// own date (as --date gives it), the gift panel opening by itself and claimed by a tap.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/game_app.h"
#include "common/held_input.h"
#include "core/SaveKeys.h"
#include "economy/dailygiftcontroller.h"
#include "menus/menu_scene.h"
#include "menus/taps.h"
#include "platform/object/statics.h"
#include "platform/services/log.h"
#include "platform/store/store.h"

using namespace zv;

namespace {
const char* kPanel = "Canvas/DailyGift/Panel";
// Counts the log lines that contain the text anywhere, so a caller can give just the telling part
// of a message.
size_t linesWith(std::string_view part) {
    size_t n = 0;
    for (const std::string& l : Log::lines())
        n += l.find(part) != std::string::npos;
    return n;
}
std::string claimButton(int day) {
    return std::string(kPanel) + "/Days/Day" + std::to_string(day) + "/Claim";
}
}  // namespace

class DailyGiftRun : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::clear();
        Statics::resetAll();
        // The process id and the test's name keep the folders of cases running side by side apart,
        // and clearing the folder removes what an earlier run with the same id may have left.
        dir = std::filesystem::temp_directory_path() /
              ("zv-gift-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
    }
    void TearDown() override {
        // The app goes before the folder that holds its store file.
        app.reset();
        std::filesystem::remove_all(dir);
    }
    // One launch of the menu on `date`; the first of a case starts from an empty wallet.
    void launch(const std::string& date, std::vector<std::pair<std::string, std::string>> prefs = {}) {
        // The previous app is destroyed before the statics are reset and the next one boots, so
        // each launch starts like a new process and shares only the data folder with the last.
        app.reset();
        Statics::resetAll();
        Log::clear();
        AppOptions o;
        o.headless = true;
        o.scene = "MainMenu";
        o.dataDir = dir.string();
        o.date = date;
        // Only the first launch sets these. Writing them again later would wipe the cash that
        // earlier launches saved, which the cases add up across days.
        if (first) prefs.insert(prefs.end(), {{"FT", "1"}, {"firsttimesync", "1"}, {"Cash", "0"}});
        first = false;
        for (auto& [k, v] : prefs) {
            PrefValue p;
            std::string err;
            ASSERT_TRUE(parsePref(k, v, p, err)) << err;
            o.prefs.push_back(std::move(p));
        }
        app = std::make_unique<GameApp>();
        std::string err;
        ASSERT_TRUE(app->boot(o, err)) << err;
        app->setInputSource(&held);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            app->frame(1.0 / 60.0);
    }
    bool panelShown() { return findByPath(kPanel)->activeInHierarchy(); }
    // The panel opens by itself a second after the menu starts, not before.
    ::testing::AssertionResult opensAfterOneSecond() {
        // 55 frames are about 0.92 s and the ten after them make 1.08 s, so the opening is pinned
        // to a narrow span around one second.
        frames(55);
        if (panelShown()) return ::testing::AssertionFailure() << "open before 1 s";
        frames(10);
        if (!panelShown()) return ::testing::AssertionFailure() << "not open after 1 s";
        return ::testing::AssertionSuccess();
    }
    // Taps the claim button of `day` (1-based) and returns the cash it paid.
    int claim(int day) {
        // The payment is measured as a difference, so claims can follow one another without
        // resetting the wallet.
        int before = cash();
        EXPECT_TRUE(test::tapWhenReady(claimButton(day), [this] { frames(1); }));
        frames(1);
        return cash() - before;
    }
    int cash() { return app->store().getInt(Key::Cash.name); }
    int counter() { return app->store().getInt(Key::dayscount.name); }
    std::string storedDate() { return app->store().getString(Key::lastgiftdatetime.name); }
    // Which day items offer their claim button.
    std::vector<int> claimable() {
        std::vector<int> v;
        for (int d = 1; d <= 5; ++d)
            if (findByPath(claimButton(d))->activeSelf()) v.push_back(d);
        return v;
    }

    std::filesystem::path dir;
    std::unique_ptr<GameApp> app;
    test::HeldInput held;
    bool first = true;
};

TEST_F(DailyGiftRun, ConsecutiveDaysPayOneToFiveHundredAndCycleAcrossTheNewYearOnceADay) {
    const char* days[] = {"2026-12-28", "2026-12-29", "2026-12-30", "2026-12-31",
                          "2027-01-01", "2027-01-02", "2027-01-03"};
    const int pays[] = {100, 200, 300, 400, 500, 100, 200};
    int total = 0;
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(days[i]);
        launch(std::string(days[i]) + "T09:30");
        ASSERT_TRUE(opensAfterOneSecond());
        // Days run from 1 to 5 and then start over: the fifth launch has i = 4 and claims day 5
        // for 500, the sixth has i = 5 and claims day 1 for 100.
        const int day = i % 5 + 1;
        EXPECT_EQ(claimable(), std::vector<int>{day});
        EXPECT_EQ(claim(day), pays[i]);
        total += pays[i];
        EXPECT_EQ(storedDate(), days[i]) << "an ISO date, the same in every culture";
        // The stored counter holds the days claimed in this cycle, so it goes 1, 2, 3, 4 and then
        // back to 0 with the fifth claim.
        EXPECT_EQ(counter(), (i + 1) % 5);
        EXPECT_TRUE(claimable().empty()) << "no button remains";
        EXPECT_TRUE(
            findByPath(std::string(kPanel) + "/Days/Day" + std::to_string(day) + "/Claimed")->activeSelf() ||
            day == 5)
            << "the claimed day is marked, unless the cycle has just wrapped";
        frames(54);  // 0.5 s, then the 0.3 s move-out
        EXPECT_FALSE(panelShown()) << "the panel goes out half a second after the claim";

        launch(std::string(days[i]) + "T23:59");  // the same day again
        // Two seconds, twice the delay after which a due gift opens its panel.
        frames(120);
        EXPECT_FALSE(panelShown()) << "once a day";
        EXPECT_EQ(cash(), total);
    }
    // The eighth day: seven claims are one full cycle and two days, so day 3 is next. The date is
    // given without a time here, which is accepted as well.
    launch("2027-01-04");
    ASSERT_TRUE(opensAfterOneSecond());
    EXPECT_EQ(claimable(), std::vector<int>{3});
}

TEST_F(DailyGiftRun, AMissedDayStartsTheStreakAgainAtOneHundred) {
    launch("2026-03-01");
    frames(65);
    EXPECT_EQ(claim(1), 100);
    launch("2026-03-02");
    frames(65);
    EXPECT_EQ(claim(2), 200);
    // The last claim is two days old, so the streak is broken and the counter ends at 1, not 3.
    launch("2026-03-04");  // the 3rd was missed
    ASSERT_TRUE(opensAfterOneSecond());
    EXPECT_EQ(claimable(), std::vector<int>{1});
    EXPECT_EQ(claim(1), 100);
    EXPECT_EQ(counter(), 1);
}

struct StoredCase {
    const char* name;
    const char* stored;  // nullptr: no gift ever claimed
    const char* today;
    bool unreadable;
};
// Adds a parameter to the launch fixture, so each row runs in its own folder with its own first
// launch.
class DailyGiftStored : public DailyGiftRun, public ::testing::WithParamInterface<StoredCase> {};

// Whatever was stored before (nothing, a date a year back, a culture's long-date text, a garbled text,
// an old counter past the cycle), today's gift is day 1, and the claim writes an ISO date.
TEST_P(DailyGiftStored, StartsAtDayOneAndTheClaimWritesAnIsoDate) {
    const StoredCase& c = GetParam();
    // With a counter of 3, a streak that was wrongly kept would offer day 4, so finding day 1
    // proves that the stored date broke it.
    std::vector<std::pair<std::string, std::string>> prefs = {{"dayscount", "3"}};
    // A null leaves the key out altogether, which is a different case from storing an empty text.
    if (c.stored) prefs.emplace_back("lastgiftdatetime", c.stored);
    launch(c.today, prefs);
    ASSERT_TRUE(opensAfterOneSecond());
    EXPECT_EQ(linesWith("read as never claimed"), c.unreadable ? 1 : 0);
    EXPECT_EQ(claimable(), std::vector<int>{1});
    EXPECT_EQ(claim(1), 100);
    // The first ten characters are the year, month and day, so a time given with the date would be
    // cut off.
    EXPECT_EQ(storedDate(), std::string(c.today).substr(0, 10));
    EXPECT_EQ(counter(), 1);
    // Launched again on the same date to show that the text written by the claim can be read back
    // and blocks a second gift.
    launch(c.today);
    frames(120);
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(linesWith("read as never claimed"), 0) << "replaced by the claim";
}

// The two rows from a year back match today or yesterday in month and day, so only a comparison
// that includes the year gets them right. The long date and the date with a time both name
// yesterday, yet they start at day 1 because the stored text has to be a plain ISO date.
INSTANTIATE_TEST_SUITE_P(
    Table, DailyGiftStored,
    ::testing::Values(StoredCase{"NeverOnTheFirstOfJanuary", nullptr, "2027-01-01", false},
                      StoredCase{"ExactlyAYearAgo", "2025-06-15", "2026-06-15", false},
                      StoredCase{"AYearAgoYesterday", "2025-06-14", "2026-06-15", false},
                      StoredCase{"LongDateText", "Monday, June 15, 2026", "2026-06-16", true},
                      StoredCase{"Garbled", "\x01??2026-13-45", "2026-06-16", true},
                      StoredCase{"DateAndTime", "2026-06-15T10:00", "2026-06-16", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DailyGiftRun, AnOldCounterPastTheCycleStartsItAgainInsteadOfADeadDay) {
    // The stored date is yesterday, so the streak itself holds; it is the counter of 5 that would
    // lead to a sixth day, which has no item and pays nothing.
    launch("2026-06-16", {{"dayscount", "5"}, {"lastgiftdatetime", "2026-06-15"}});
    ASSERT_TRUE(opensAfterOneSecond());
    EXPECT_EQ(claimable(), std::vector<int>{1});
    EXPECT_EQ(claim(1), 100);
}

// --- The panel in the menu scene -------------------------------------------------------------------

class DailyGiftPanel : public test::MenuScene {
  protected:
    void SetUp() override {
        MenuScene::SetUp();
        store->setInt(Key::FT.name, 1);
        store->setInt(Key::firsttimesync.name, 1);
        // Leaves a gift due when the menu opens. A case that wants none due sets it to true before
        // openMenu().
        giftTakenToday = false;
    }
    static Text* label(int day, const char* which) {
        return findByPath("Canvas/DailyGift/Panel/Days/Day" + std::to_string(day) + "/" + which)
            ->getComponent<Text>();
    }
};

TEST_F(DailyGiftPanel, ItemsShowTheirDayAndAmountAndTheStreakSoFar) {
    // Two days claimed and the last one yesterday, so days 1 and 2 show as claimed and day 3 is
    // due.
    store->setInt(Key::dayscount.name, 2);
    store->setString(Key::lastgiftdatetime.name, "2026-06-14");
    openMenu();
    frames(40);
    ASSERT_TRUE(shown("Canvas/DailyGift/Panel"));
    for (int d = 1; d <= 5; ++d) {
        EXPECT_EQ(label(d, "Day")->text, std::to_string(d) + " DAY");
        EXPECT_EQ(label(d, "Gift")->text, std::to_string(100 * d) + " cash");
        EXPECT_EQ(
            findByPath("Canvas/DailyGift/Panel/Days/Day" + std::to_string(d) + "/Claimed")->activeSelf(),
            d < 3)
            << d;
    }
    EXPECT_TRUE(Log::contains("ho gyea ha"));
    ASSERT_TRUE(tap("Canvas/DailyGift/Panel/Later"));
    rest();
    EXPECT_FALSE(shown("Canvas/DailyGift/Panel"));
    EXPECT_EQ(store->getInt(Key::dayscount.name), 2) << "closing claims nothing";
    // The panel was closed without a claim, so the gift is still due and can be reached again from
    // the menu's button.
    ASSERT_TRUE(tap("Canvas/RightBar/DailyGift"));
    ASSERT_TRUE(tap("Canvas/DailyGift/Panel/Days/Day3/Claim"));
    EXPECT_EQ(store->getInt(Key::Cash.name), 300);
    EXPECT_TRUE(findByPath("Canvas/DailyGift/Panel/Days/Day3/Claimed")->activeSelf());
    // 24 frames are 0.4 s, inside the half second the panel stays; the 30 after them bring it to
    // 0.9 s, past the wait and the 0.3 s move-out.
    frames(24);
    EXPECT_FALSE(findByPath("Canvas/DailyGift/Panel")->getComponent<PanelMotion>()->moving())
        << "still in 0.4 s after the claim";
    frames(30);
    EXPECT_FALSE(shown("Canvas/DailyGift/Panel"));
    // The button still opens the panel after the day's claim, this time to try its other way of
    // closing.
    ASSERT_TRUE(tap("Canvas/RightBar/DailyGift"));
    ASSERT_TRUE(tap("Canvas/DailyGift/Panel/Close"));
    rest();
    EXPECT_FALSE(shown("Canvas/DailyGift/Panel"));
}

TEST_F(DailyGiftPanel, AClaimWhenNothingIsDueChangesNothingButStoresTheSameAgain) {
    giftTakenToday = true;
    store->setInt(Key::dayscount.name, 4);
    openMenu();
    frames(40);
    EXPECT_FALSE(shown("Canvas/DailyGift/Panel"));
    auto* g = findObjectOfType<dailygiftcontroller>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->items.size(), 5u);
    // The key is removed after the menu has read it, so finding 4 there again shows that GetGift()
    // stores the value the controller holds, without adding a day.
    store->deleteKey(Key::dayscount.name);
    g->GetGift();
    EXPECT_EQ(store->getInt(Key::Cash.name), 0);
    EXPECT_EQ(store->getInt(Key::dayscount.name), 4);
    EXPECT_EQ(store->getString(Key::lastgiftdatetime.name), "2026-06-15");
}

TEST(DailyGiftReward, PaysOneHundredPerDayOfTheStreakAndNothingOutsideIt) {
    // Indexed by d + 1, so the first entry is for day -1 and the last for day 6; the two entries
    // before the first 100 and the two after 500 lie outside the streak.
    const int want[] = {0, 100, 200, 300, 400, 500, 0, 0};
    for (int d = -1; d <= 6; ++d)
        EXPECT_EQ(dailygiftcontroller::rewardFor(d), want[d + 1]) << d;
}

// The headless runner with --date, as a tester drives it: one process per day on the same data folder.
TEST(DailyGiftRunner, DatedRunsPayTheStreakAndTheSameDayAgainPaysNothing) {
    auto d = std::filesystem::temp_directory_path() / ("zv-gift-runner-" + std::to_string(getpid()));
    std::filesystem::remove_all(d);
    // Created by hand because the input script is written here before the runner starts.
    std::filesystem::create_directories(d);
    // Both clicks come at 1.5 s, after the panel has opened. Only the button of the day that is
    // due can be clicked, so one script serves all three runs. The temporary stream closes at the
    // end of the statement, so the file is complete before it is read.
    std::ofstream(d / "claim.txt") << "1.5 click Canvas/DailyGift/Panel/Days/Day1/Claim\n"
                                      "1.5 click Canvas/DailyGift/Panel/Days/Day2/Claim\n";
    auto run = [&](const char* date, const char* firstPrefs) {
        // Error output is merged into the same pipe, so the runner's messages can be searched
        // together with the watched values.
        std::string cmd = std::string(ZV_BINARY) + " --headless --scene MainMenu --seconds 2.5 --date " +
                          date + " --data-dir " + (d / "data").string() + " " + firstPrefs + " --input " +
                          (d / "claim.txt").string() + " --watch key:Cash 2>&1";
        std::string out;
        FILE* p = popen(cmd.c_str(), "r");
        std::array<char, 4096> buf;
        // Reads to the end before pclose(), so the runner cannot stall on a full pipe and its
        // whole output is there for the checks.
        while (size_t n = fread(buf.data(), 1, buf.size(), p))
            out.append(buf.data(), n);
        int st = pclose(p);
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << out;
        return out;
    };
    std::string day1 = run("2026-12-31", "--pref FT=1 --pref firsttimesync=1 --pref Cash=0");
    EXPECT_NE(day1.find("key:Cash = 100"), std::string::npos) << day1;
    std::string again = run("2026-12-31T22:00", "");
    // The first frame already shows 100, so the cash came from the data folder and not from a
    // claim in this run.
    EXPECT_NE(again.find("frame 1: key:Cash = 100"), std::string::npos) << again;
    // The first and the last mention are the same one, so the watched value was printed once and
    // did not change during the run.
    EXPECT_EQ(again.rfind("key:Cash = "), again.find("key:Cash = ")) << "the same day pays nothing\n"
                                                                     << again;
    EXPECT_NE(again.find("is not clickable now"), std::string::npos) << "no claim button is up";
    std::string day2 = run("2027-01-01", "");
    // The 100 of the first day plus 200 for the second.
    EXPECT_NE(day2.find(": key:Cash = 300"), std::string::npos) << "day 2 of the streak, across the year\n"
                                                                << day2;
    std::filesystem::remove_all(d);
}
