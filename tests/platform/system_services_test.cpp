// The local clock, configured web addresses and quitting.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "common/fixture.h"
#include "platform/services/system.h"

using namespace zv;

// Checks date parsing and day arithmetic on their own, then the clock, link opening and quitting
// against a running engine. The engine tests share a fixture that swaps the system backend for one
// that only records calls and gives each test its own temporary directory for link files and
// databases. Links must be loaded from that directory before an address can be opened by name or
// in full.
TEST(DateTimeText, ParsesWholeDatesAndTimesAndNothingElse) {
    const std::pair<const char*, bool> rows[] = {
        {"2026-12-23", true},
        {"2024-02-29", true},
        {"2025-02-29", false},
        {"2026-13-01", false},
        {"2026-04-31", false},
        {"2026-12-23T23:59", true},
        {"2026-12-23T24:00", false},
        {"2026-12-23T08:30:15", true},
        {"2026-12-23T08:30:61", false},
        {"23/12/2026", false},
        {"2026-1-5", false},
        {"", false},
        {"2026-12-23x", false},
        {"Wednesday, 23 December 2026", false},
    };
    for (auto [text, ok] : rows) {
        DateTime d;
        EXPECT_EQ(parseDateTime(text, d), ok) << text;
    }
}

TEST(DateTimeText, DayNumbersCountWholeDaysAcrossMonthsAndYears) {
    // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void and
    // this lambda returns the day number.
    auto day = [](const char* s) {
        DateTime d;
        EXPECT_TRUE(parseDateTime(s, d)) << s;
        return d.dayNumber();
    };
    EXPECT_EQ(day("1970-01-01"), 0);
    EXPECT_EQ(day("2027-01-01") - day("2026-12-31"), 1);
    // 28 February to 1 March passes over 29 February in 2024, hence 2 and not 1.
    EXPECT_EQ(day("2024-03-01") - day("2024-02-28"), 2) << "a leap year";
    EXPECT_EQ(day("2026-12-23") - day("2025-12-23"), 365) << "the same date a year ago is not today";
    DateTime d;
    parseDateTime("2026-12-23", d);
    EXPECT_EQ(d.isoDate(), "2026-12-23");
}

class SystemServices : public test::EngineFixture {
  protected:
    struct Recorder : SystemBackend {
        std::vector<std::string> opened;
        bool awake = false;
        bool openUrl(const std::string& url) override {
            opened.push_back(url);
            return true;
        }
        void keepScreenAwake(bool on) override { awake = on; }
    };
    void SetUp() override {
        EngineFixture::SetUp();
        setSystemBackend(&rec);
        // Process id and test name together keep tests running at the same time out of each
        // other's files.
        dir = std::filesystem::temp_directory_path() /
              ("zv-system-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // The backend is a raw pointer to a fixture member, so it is cleared before the fixture is
        // destroyed.
        setSystemBackend(nullptr);
        EngineFixture::TearDown();
        std::filesystem::remove_all(dir);
    }
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // loadLinks reads it. Each call replaces the previous content.
    void links(const char* json) { std::ofstream(dir / "links.json") << json; }
    Recorder rec;
    std::filesystem::path dir;
};

TEST_F(SystemServices, TheClockSetForARunAdvancesWithRealTimeAcrossMidnight) {
    DateTime d;
    ASSERT_TRUE(parseDateTime("2026-12-31T23:59:58", d));
    Clock::set(d, engine->time().unscaledTime);
    EXPECT_EQ(Clock::now().isoDate(), "2026-12-31");
    Time::setTimeScale(0);  // a paused game still lives in real time
    // 180 whole steps of 1/60 s make 3 s, and 23:59:58 plus 3 s is 00:00:01 the next day.
    frames(181);  // the 181st frame begins 3 s in
    EXPECT_EQ(Clock::now().isoDate(), "2027-01-01");
    EXPECT_EQ(Clock::now().second, 1);
}

TEST_F(SystemServices, OnlyConfiguredHttpsAddressesOpen) {
    links(R"({"links": {"privacy_policy": "https://zorvanta.example/privacy"}})");
    std::string err;
    ASSERT_TRUE(loadLinks(dir.string(), err)) << err;
    EXPECT_TRUE(openUrl("privacy_policy"));
    EXPECT_TRUE(openUrl("https://zorvanta.example/privacy"));
    EXPECT_FALSE(openUrl("https://elsewhere.example/"));
    EXPECT_FALSE(openUrl("file:///etc/passwd"));
    EXPECT_FALSE(openUrl("privacy_policy; rm -rf ~"));
    // The name and the full address both reach the backend as the full address, and the three
    // refused calls leave no entry.
    EXPECT_EQ(rec.opened, (std::vector<std::string>{"https://zorvanta.example/privacy",
                                                    "https://zorvanta.example/privacy"}));
    for (const char* bad :
         {R"({"links": {"a": "http://plain.example/"}})", R"({"links": {"a": "javascript:x"}})",
          R"({"links": {"a": "https://x.example/\" && y"}})", R"({"urls": {}})"}) {
        links(bad);
        EXPECT_FALSE(loadLinks(dir.string(), err)) << bad;
        EXPECT_NE(err.find("links.json"), std::string::npos) << err;
    }
}

TEST_F(SystemServices, QuittingSavesProgressBeforeTheFramesEnd) {
    auto file = (dir / "progress.db").string();
    auto db = openSqliteStore(file);
    engine->setStore(db.get());
    db->setInt("privacy", 0);
    quitApplication();  // from inside a handler, before this frame's commit
    EXPECT_TRUE(quitRequested());
    // A second connection sees only what has been committed, and no frame has run since setInt.
    auto reader = openSqliteStore(file);
    EXPECT_TRUE(reader->hasKey("privacy")) << "written to the file already";
    // The engine holds a raw pointer to db, which dies with this test body, so the fixture's store
    // goes back first.
    engine->setStore(store.get());
    keepScreenAwake(true);
    EXPECT_TRUE(rec.awake);
    EXPECT_TRUE(screenKeptAwake());
}
