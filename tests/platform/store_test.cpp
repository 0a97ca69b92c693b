/*
 * Checks the key-value store in two stages: the same reads and writes against the memory and
 * SQLite backends, then the SQLite file alone through reopening, killed writers, damaged bytes,
 * missing permissions and a full disk. Every fixture owns a fresh temporary directory and clears
 * the log in its setup, because many tests count the "store:" lines that opening and committing
 * leave behind. Destroying a store commits what is pending and closes the file, so tests end its
 * scope before they read raw bytes or look for a clean file. The log, the file size limit and the
 * umask belong to the whole process, so whatever a test changes there has to be undone before the
 * next one runs.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/analytics.h"
#include "platform/services/log.h"
#include "platform/store/data_dir.h"
#include "platform/store/store.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

// A directory of its own for each test, deleted with everything in it. If it cannot be made, path
// stays empty, and the fixtures assert on that before they use it.
struct TempDir {
    std::string path;
    TempDir() {
        // mkdtemp replaces the six X characters in place, so the template has to be a writable
        // string, and path is taken from it only after the call succeeded.
        std::string tmpl = (fs::temp_directory_path() / "zv-store-test-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    // The error_code overload reports failure instead of throwing, since an exception leaving a
    // destructor would end the whole test program.
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// A disk that is full for this process, root included: no file may grow past `bytes` while it holds.
// Writing past it fails with EFBIG instead of raising SIGXFSZ.
class FileSizeCap {
  public:
    // Only the soft limit moves. The hard limit keeps its old value, because a process without
    // privileges could not raise that one again in lift().
    static void set(rlim_t bytes) {
        // The original limits are taken once per outage, so a second set() before lift() does not
        // save the capped value as if it were the original.
        if (!saved_) {
            signal(SIGXFSZ, SIG_IGN);
            rlimit now{};
            getrlimit(RLIMIT_FSIZE, &now);
            saved_ = now;
        }
        rlimit capped = *saved_;
        capped.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &capped);
    }
    // Does nothing when no cap is held, so teardown may call it without knowing whether the test
    // set one or already lifted it. SIGXFSZ stays ignored afterwards.
    static void lift() {
        if (saved_) setrlimit(RLIMIT_FSIZE, &*saved_);
        saved_.reset();
    }

  private:
    // Holds a value exactly while the cap is in force. It is static because the limit it restores
    // applies to the process and not to one object.
    static inline std::optional<rlimit> saved_;
};

// A file that is missing or cannot be opened reads as an empty string, so a caller that must tell
// the two apart has to check for the file itself.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole content. The stream closes on return, so the bytes have been handed to the
// system before a store opens the same path.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The same n and seed give the same bytes on every run, so a damaged file made from them fails the
// same way each time. The cast keeps the low eight bits of each number.
std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(rng());
    return s;
}

// Searching backwards from position 0 can match only at the start of a line, so a line that merely
// mentions the prefix further on is not counted.
std::vector<std::string> logLines(std::string_view prefix) {
    std::vector<std::string> out;
    for (const std::string& l : Log::lines())
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

// Store lines only; every test starts from an empty log.
std::vector<std::string> storeLogLines() {
    return logLines("store:");
}

// Commits until the store says saving works again; false if it did not within one retry period.
bool commitUntilSaved(Store& s) {
    // The check comes before each commit, and the one after the loop covers the last commit. An
    // older " works again" line would end this at once with nothing committed, so the log must
    // hold none when it is called.
    for (int f = 0; f <= kStoreRetryFrames; ++f) {
        if (Log::contains(" works again")) return true;
        s.commitFrame();
    }
    return Log::contains(" works again");
}

// Plain == calls -0.0 and 0.0 equal, which would hide a lost sign. Comparing the bytes does not.
bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// ---------------------------------------------------------------------------------------------------------
// Semantics shared by both backends.

struct Backend {
    // Becomes part of the test's name, so it may hold only letters and digits.
    const char* name;
    bool onDisk;
};

// GoogleTest finds this by the argument's type and prints the name in place of the struct's raw
// bytes.
void PrintTo(const Backend& b, std::ostream* os) {
    *os << b.name;
}

class StoreTest : public ::testing::TestWithParam<Backend> {
  protected:
    // The log is cleared before the store is opened, so a complaint made while opening still
    // counts against the test.
    void SetUp() override {
        ASSERT_FALSE(dir_.path.empty());
        Log::clear();
        store_ = GetParam().onDisk ? openSqliteStore(dir_.path + "/progress.db") : makeMemoryStore();
    }

    // Declared before store_ so that it is destroyed after it: the store closes its file first,
    // then the directory goes.
    TempDir dir_;
    std::unique_ptr<Store> store_;
};

TEST_P(StoreTest, MissingKeyReadsTheCallersDefault) {
    EXPECT_FALSE(store_->hasKey("bestScore"));
    EXPECT_EQ(store_->getInt("bestScore"), 0);
    EXPECT_EQ(store_->getInt("bestScore", -7), -7);
    EXPECT_EQ(store_->getFloat("bestScore", 2.5f), 2.5f);
    EXPECT_EQ(store_->getString("bestScore", "none"), "none");
    store_->deleteKey("bestScore");  // deleting a missing key is harmless
    EXPECT_FALSE(store_->hasKey("bestScore"));
    EXPECT_TRUE(storeLogLines().empty());
}

// Besides reading apart, the two spellings must be deleted apart: removing "freeRide" leaves
// "FreeRide" at 1.
TEST_P(StoreTest, KeysAreCaseSensitive) {
    store_->setInt("FreeRide", 1);
    store_->setInt("freeRide", 2);
    EXPECT_EQ(store_->getInt("FreeRide"), 1);
    EXPECT_EQ(store_->getInt("freeRide"), 2);
    EXPECT_FALSE(store_->hasKey("FREERIDE"));
    store_->deleteKey("freeRide");
    EXPECT_EQ(store_->getInt("FreeRide"), 1);
    EXPECT_FALSE(store_->hasKey("freeRide"));
}

// A key holds one value of one type; reading it as another type gives the caller's default.
TEST_P(StoreTest, SettingAnotherTypeReplacesTheValue) {
    enum Type { Int, Float, Text };
    auto set = [&](Type t) {
        if (t == Int) store_->setInt("k", 42);
        if (t == Float) store_->setFloat("k", 4.5f);
        if (t == Text) store_->setString("k", "a text longer than the small-string buffer");
    };
    // Runs all nine ordered pairs, same type twice included. Both sets fall in one frame. After
    // Int then Text, getInt and getFloat give -1 and getString gives the long text.
    for (Type first : {Int, Float, Text}) {
        for (Type second : {Int, Float, Text}) {
            SCOPED_TRACE(testing::Message() << "first " << first << ", then " << second);
            set(first);
            set(second);
            ASSERT_TRUE(store_->hasKey("k"));
            EXPECT_EQ(store_->getInt("k", -1), second == Int ? 42 : -1);
            EXPECT_EQ(store_->getFloat("k", -1.0f), second == Float ? 4.5f : -1.0f);
            EXPECT_EQ(store_->getString("k", "def"),
                      second == Text ? "a text longer than the small-string buffer" : "def");
            // Commits the pair's result, so the next pair starts over a value the store has
            // already written and not over a pending one.
            store_->commitFrame();
        }
    }
}

// The wipe has to cover two kinds of key at once: coins and volume, already committed, and
// carName, still pending. A set that follows the wipe in the next frame must survive it.
TEST_P(StoreTest, DeleteAllEmptiesTheStoreAndItStaysUsable) {
    store_->setInt("coins", 10);
    store_->setFloat("volume", 0.5f);
    store_->commitFrame();
    store_->setString("carName", "pickup");  // written in the same frame as the wipe
    store_->deleteAll();
    EXPECT_FALSE(store_->hasKey("coins"));
    EXPECT_FALSE(store_->hasKey("volume"));
    EXPECT_FALSE(store_->hasKey("carName"));
    store_->setInt("coins", 3);
    store_->commitFrame();
    EXPECT_EQ(store_->getInt("coins"), 3);
}

TEST_P(StoreTest, ExtremeValuesReadBackExactly) {
    const float floats[] = {-0.0f,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            0.1f};
    // The explicit length carries the text past its embedded NUL. It counts 24 visible bytes and
    // the literal's own terminator, so the value also ends in a NUL that must not be trimmed.
    const std::string text("line\none\0after a NUL, \xC3\xBC", 25);
    store_->setInt("min", std::numeric_limits<int>::min());
    store_->setInt("max", std::numeric_limits<int>::max());
    for (size_t k = 0; k < std::size(floats); ++k)
        store_->setFloat("f" + std::to_string(k), floats[k]);
    // Kept out of the array because NaN has many bit patterns and never equals itself; the test
    // asks only that it is still a NaN.
    store_->setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    store_->setString("text", text);
    // The empty string is a key like the others, and an empty value is a stored value: below,
    // hasKey is true for it and getString returns "" and not the caller's default.
    store_->setString("", "empty key");
    store_->setString("emptyValue", "");
    store_->commitFrame();

    EXPECT_EQ(store_->getInt("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(store_->getInt("max"), std::numeric_limits<int>::max());
    for (size_t k = 0; k < std::size(floats); ++k)
        EXPECT_TRUE(sameBits(store_->getFloat("f" + std::to_string(k)), floats[k])) << "f" << k;
    EXPECT_TRUE(std::isnan(store_->getFloat("nan")));
    EXPECT_EQ(store_->getString("text"), text);
    EXPECT_EQ(store_->getString(""), "empty key");
    EXPECT_TRUE(store_->hasKey("emptyValue"));
    EXPECT_EQ(store_->getString("emptyValue", "def"), "");
}

// Runs every StoreTest case once per backend and ends its name in Memory or Sqlite. A new backend
// gets all the shared checks by being added here.
INSTANTIATE_TEST_SUITE_P(Backends, StoreTest,
                         ::testing::Values(Backend{"Memory", false}, Backend{"Sqlite", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------------
// The SQLite file: what one process writes, the next one reads.

class SqliteStoreTest : public ::testing::Test {
  protected:
    // Opens no store, unlike StoreTest, so a test can first change path_, place a file there or
    // cap the disk.
    void SetUp() override {
        ASSERT_FALSE(dir_.path.empty());
        Log::clear();
    }
    // Runs even when an assertion cut the test short. A cap left in place would make file writes
    // fail in the tests that follow.
    void TearDown() override { FileSizeCap::lift(); }
    // Every call makes a new store on the current path_. Used as a temporary, as in
    // open()->setInt("coins", 5), it opens, writes, commits and closes within one statement.
    std::unique_ptr<Store> open() { return openSqliteStore(path_); }

    // Must stay ahead of path_, whose initializer reads dir_.path; members are built in the order
    // they are declared.
    TempDir dir_;
    std::string path_ = dir_.path + "/progress.db";
};

TEST_F(SqliteStoreTest, ValuesSurviveReopenWithTheirType) {
    const float floats[] = {-0.0f, std::numeric_limits<float>::denorm_min(), 1.0f, 0.1f,
                            std::numeric_limits<float>::infinity()};
    // Six bytes with the NUL at index 4, so a value cut at the NUL would come back as four.
    const std::string text("gr\xC3\xBC\0n", 6);
    {
        auto s = open();
        s->setInt("level", 7);
        s->setInt("min", std::numeric_limits<int>::min());
        for (size_t k = 0; k < std::size(floats); ++k)
            s->setFloat("f" + std::to_string(k), floats[k]);
        s->setFloat("nan", std::numeric_limits<float>::quiet_NaN());
        s->setString("name", text);
        s->setInt("FreeRide", 1);
        s->setInt("freeRide", 2);
        s->save();
    }
    auto s = open();
    EXPECT_EQ(s->getInt("level"), 7);
    EXPECT_EQ(s->getInt("min"), std::numeric_limits<int>::min());
    for (size_t k = 0; k < std::size(floats); ++k) {
        const std::string key = "f" + std::to_string(k);
        // The default of 99 matches none of the stored values, so a key that was lost cannot pass
        // for one that was read.
        EXPECT_TRUE(sameBits(s->getFloat(key, 99.0f), floats[k])) << key;
        EXPECT_EQ(s->getInt(key, -1), -1) << key << " must stay a float, 1.0 included";
    }
    EXPECT_TRUE(std::isnan(s->getFloat("nan")));
    EXPECT_EQ(s->getString("name"), text);
    EXPECT_EQ(s->getFloat("name", -1.0f), -1.0f);
    EXPECT_EQ(s->getInt("FreeRide"), 1);
    EXPECT_EQ(s->getInt("freeRide"), 2);
    EXPECT_TRUE(storeLogLines().empty());
}

// Each frame starts from a=1, b=2.5, c="three" on disk; the frame's edits must reach the file exactly,
// whether the frame loop commits them or the store's destructor does, and also when the disk was full as
// the store opened or as the frame committed: then they land over the file's keys once it has room.
TEST_F(SqliteStoreTest, FrameEditsReachTheFileAsTheyReadInMemory) {
    // frame makes one frame's edits on top of the base keys. expect runs on the store that made
    // them and again on one reopened from the file, so it may only read.
    struct Case {
        const char* name;
        std::function<void(Store&)> frame;
        std::function<void(Store&)> expect;
    };
    const Case cases[] = {
        {"set then delete",
         [](Store& s) {
             s.setInt("a", 5);
             s.deleteKey("a");
         },
         [](Store& s) {
             EXPECT_FALSE(s.hasKey("a"));
             EXPECT_EQ(s.getFloat("b"), 2.5f);
         }},
        {"delete then set",
         [](Store& s) {
             s.deleteKey("a");
             s.setInt("a", 5);
         },
         [](Store& s) { EXPECT_EQ(s.getInt("a"), 5); }},
        {"new key set then deleted",
         [](Store& s) {
             s.setInt("d", 4);
             s.deleteKey("d");
         },
         [](Store& s) {
             EXPECT_FALSE(s.hasKey("d"));
             EXPECT_EQ(s.getInt("a"), 1);
         }},
        {"type change",
         [](Store& s) {
             s.setFloat("a", 1.5f);
             s.setInt("c", 3);
         },
         [](Store& s) {
             EXPECT_EQ(s.getFloat("a"), 1.5f);
             EXPECT_EQ(s.getInt("a", -1), -1);
             EXPECT_EQ(s.getInt("c"), 3);
             EXPECT_EQ(s.getString("c", "gone"), "gone");
         }},
        {"set, deleteAll, set",
         [](Store& s) {
             s.setInt("a", 9);
             s.deleteAll();
             s.setString("e", "five");
         },
         [](Store& s) {
             EXPECT_FALSE(s.hasKey("a"));
             EXPECT_FALSE(s.hasKey("b"));
             EXPECT_FALSE(s.hasKey("c"));
             EXPECT_EQ(s.getString("e"), "five");
         }},
        {"deleteAll alone", [](Store& s) { s.deleteAll(); },
         [](Store& s) {
             EXPECT_FALSE(s.hasKey("a"));
             EXPECT_FALSE(s.hasKey("c"));
         }},
    };
    enum class Mode { CommitFrame, Destructor, FullAtOpen, FullAtCommit };
    const std::pair<Mode, const char*> modes[] = {{Mode::CommitFrame, "commitFrame"},
                                                  {Mode::Destructor, "destructor"},
                                                  {Mode::FullAtOpen, "disk full at open"},
                                                  {Mode::FullAtCommit, "disk full at commit"}};
    for (const Case& c : cases) {
        for (auto [mode, modeName] : modes) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << modeName);
            std::error_code ec;
            // Each case and mode starts without a file, so keys from the pass before cannot
            // satisfy this one's checks.
            fs::remove(path_, ec);
            auto base = [](Store& s) {
                s.deleteAll();
                s.setInt("a", 1);
                s.setFloat("b", 2.5f);
                s.setString("c", "three");
                s.commitFrame();
            };
            if (mode == Mode::FullAtOpen) {
                // The temporary store is gone by the end of this statement, so the base keys are
                // on disk before the cap below stops all growth.
                base(*open());
                FileSizeCap::set(0);
            }
            {
                // This store lives in a block of its own: its destructor has to run before the
                // reopen further down, and in Destructor mode that is the only thing that writes
                // the frame's edits.
                auto s = open();
                if (mode != Mode::FullAtOpen) base(*s);
                // Set after the base keys were committed, so the frame's own commit is the first
                // to meet the full disk.
                if (mode == Mode::FullAtCommit) FileSizeCap::set(0);
                c.frame(*s);
                if (mode != Mode::FullAtOpen) c.expect(*s);  // else the file's keys are not in memory yet
                if (mode != Mode::Destructor) s->commitFrame();
                if (mode == Mode::FullAtOpen || mode == Mode::FullAtCommit) {
                    // A frame whose edits cancel out writes no page and commits even on a full disk.
                    const size_t told = storeLogLines().size();
                    // With the disk full at open, the opening itself logs the one line. At commit
                    // the count may be 0, as for a key that is set and deleted within the frame.
                    if (mode == Mode::FullAtOpen) {
                        EXPECT_EQ(told, 1u);
                    }
                    ASSERT_LE(told, 1u) << "the outage is logged once";
                    FileSizeCap::lift();
                    // A store that never reported an outage has no recovery to announce, so
                    // waiting for " works again" would run out and fail.
                    if (told) {
                        ASSERT_TRUE(commitUntilSaved(*s));
                    }
                    c.expect(*s);
                }
            }
            auto s = open();
            c.expect(*s);
            if (mode == Mode::CommitFrame || mode == Mode::Destructor) {
                EXPECT_TRUE(storeLogLines().empty());
            }
            // Has to happen before the next pass: a leftover " works again" would make
            // commitUntilSaved return before anything was saved, and leftover store lines would
            // spoil the counts.
            Log::clear();
        }
    }
}

// A second connection sees the file as a crash would leave it.
TEST_F(SqliteStoreTest, CommitFramePersistsBeforeTheStoreCloses) {
    auto writer = open();
    writer->setInt("coins", 12);
    // The temporary reader opens and closes while the writer stays open, so it sees only what is
    // in the file and its journal, not the writer's pending edits.
    EXPECT_FALSE(open()->hasKey("coins")) << "uncommitted writes must not be on disk yet";
    writer->commitFrame();
    EXPECT_EQ(open()->getInt("coins"), 12);
    writer->setInt("coins", 13);
    // save() must reach the file by itself; no commitFrame comes between it and the next reader.
    writer->save();
    EXPECT_EQ(open()->getInt("coins"), 13);
    writer->deleteAll();
    writer->commitFrame();
    EXPECT_FALSE(open()->hasKey("coins"));
}

TEST_F(SqliteStoreTest, MissingParentDirectoriesAreCreated) {
    path_ = dir_.path + "/data/zorvanta/progress.db";
    open()->setInt("coins", 5);
    EXPECT_EQ(open()->getInt("coins"), 5);
    EXPECT_TRUE(storeLogLines().empty());
}

// Nothing to keep yet, but the writes of the session still land once the directory can be made.
TEST_F(SqliteStoreTest, UncreatableFilePlaysFromMemoryUntilItCanBeMade) {
    // A regular file in the directory's place blocks its creation for root as well, which taking
    // away permissions would not.
    writeFile(dir_.path + "/notADirectory", "x");
    path_ = dir_.path + "/notADirectory/progress.db";
    auto s = open();
    ASSERT_NE(s, nullptr);
    s->setInt("coins", 5);
    s->commitFrame();
    EXPECT_EQ(s->getInt("coins"), 5);
    const auto lines = storeLogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(path_), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("kept in memory"), std::string::npos) << lines[0];
    EXPECT_EQ(readFile(dir_.path + "/notADirectory"), "x");

    // Takes away the obstacle while the store is still running. One of its later retries has to
    // make the directory and the file and write what the session kept in memory.
    fs::remove(dir_.path + "/notADirectory");
    ASSERT_TRUE(commitUntilSaved(*s));
    s.reset();
    EXPECT_EQ(open()->getInt("coins"), 5);
}

// A row a later build wrote with a type this one does not know: the rest loads, the row stays on disk.
TEST_F(SqliteStoreTest, RowOfUnknownTypeIsSkippedAndKept) {
    {
        auto s = open();
        s->setInt("coins", 5);
        s->setString("strangeRow", "payload-bytes");  // kind 2 is stored as one byte before the text
    }
    // Read after the store above has closed, when its rows are in the main file and no longer in
    // the journal.
    std::string bytes = readFile(path_);
    // The length is 10 bytes of key, 1 of kind and 13 of text, 24 in all. This also puts the kind
    // byte at offset 10 from the match, where the patch goes.
    const std::string known = std::string("strangeRow\x02payload-bytes", 24);
    const size_t at = bytes.find(known);
    ASSERT_NE(at, std::string::npos) << "the row's record layout changed; update this patch";
    // One byte replaces one byte, so the lengths and offsets around it still hold and SQLite reads
    // the file as intact. Only the store finds the kind unknown.
    bytes[at + 10] = '\x07';
    writeFile(path_, bytes);

    {
        auto s = open();
        EXPECT_EQ(s->getInt("coins"), 5);
        EXPECT_FALSE(s->hasKey("strangeRow"));
        const auto lines = storeLogLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("'strangeRow'"), std::string::npos) << lines[0];
        // Makes this session write to the file, so the last check shows that the unknown row
        // survives a commit and not just a read.
        s->setInt("coins", 6);
    }
    EXPECT_FALSE(fs::exists(path_ + ".corrupt-1"));
    EXPECT_NE(readFile(path_).find(std::string("strangeRow\x07payload-bytes", 24)), std::string::npos);
}

// ---------------------------------------------------------------------------------------------------------
// Killed mid-write: every commit reported before the kill is on disk, and the file is never damaged.

uintmax_t fileSize(const std::string& path) {
    std::error_code ec;
    const uintmax_t n = fs::file_size(path, ec);
    return ec ? 0 : n;
}

// What a writer found when it opened the file the previous writer was killed over. The parent never opens
// the file between rounds: its clean close would fold the journal away and hide what killed runs leave.
struct Opening {
    int n;
    int storeLines;
    uintmax_t walAtOpen;
};

// Each round forks a writer that commits numbered frames and reports each number through a pipe,
// then kills it at a random moment. The next round's writer opens what was left and reports how it
// looked. The seed fixes the sleeps, but the scheduler still decides where a kill lands.
TEST_F(SqliteStoreTest, KilledWritersLoseNoCommittedFrameAndLeaveNoGrowingJournal) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    std::vector<int> reported;
    constexpr int kRounds = 10;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_NE(pid, -1);
        // The child leaves only through _exit or the kill. Returning would let it carry on with
        // the test run and delete the directory the parent is still using.
        if (pid == 0) {
            close(fds[0]);
            try {
                Log::clear();
                auto s = openSqliteStore(path_);
                // Taken straight after opening and before the first commit, so the journal size is
                // what opening left and not what this writer added.
                const Opening o{s->getInt("n", -1), static_cast<int>(storeLogLines().size()),
                                fileSize(path_ + "-wal")};
                if (write(fds[1], &o, sizeof o) != static_cast<ssize_t>(sizeof o)) _exit(2);
                // Goes on from the last number in the file: -1 gives 1 as the first, 41 gives 42.
                // Numbers are therefore not used twice across rounds.
                for (int i = std::max(o.n, 0) + 1;; ++i) {
                    // n and its k key change in the same frame. The checks use n to find how far
                    // the writers got and the k keys to see that every earlier frame is still
                    // there.
                    s->setInt("n", i);
                    s->setInt("k" + std::to_string(i), i);
                    s->commitFrame();
                    // Sent only after commitFrame returned, so a number in the pipe stands for a
                    // finished commit. A write this small goes into a pipe whole or not at all, so
                    // the kill leaves no partial number.
                    if (write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(2);
                }
            } catch (...) {
            }
            _exit(3);
        }
        // A failed assertion below must not leave the writer running.
        struct Reaper {
            pid_t pid;
            ~Reaper() {
                // With WNOHANG a result of 0 means the child is still running. It is then killed
                // and waited for, so that no zombie stays behind.
                if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
                    kill(pid, SIGKILL);
                    waitpid(pid, nullptr, 0);
                }
            }
        } reaper{pid};
        // The parent must give up its copy of the write end, or the draining loop below would
        // never see end of file once the writer is dead.
        close(fds[1]);
        Opening o{};
        ASSERT_EQ(read(fds[0], &o, sizeof o), static_cast<ssize_t>(sizeof o));
        EXPECT_EQ(o.storeLines, 0) << "the killed run left a file that reads as broken";
        if (round > 0) {
            // reported cannot be empty here, because each round asserts below that it read at
            // least one number. If the last was 57, the file may say 57, or 58 when the kill fell
            // between commit and report.
            EXPECT_GE(o.n, reported.back());
            EXPECT_LE(o.n, reported.back() + 1)
                << "at most the frame being written when killed is unreported";
            EXPECT_EQ(o.walAtOpen, 0u) << "the journal killed runs leave is folded into the file at open";
        }
        int first = 0;
        // Blocks until the writer has committed once, so the random delay starts from a working
        // writer however long the opening took.
        ASSERT_EQ(read(fds[0], &first, sizeof first), static_cast<ssize_t>(sizeof first));
        reported.push_back(first);
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(rng)));
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // Disarms the reaper. The process has been waited for, so the system may give its number
        // to another one.
        reaper.pid = 0;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "writer exited by itself: " << status;
        int i = 0;
        // Numbers sent before the kill are still in the pipe and count as promises too. The loop
        // ends at end of file, when read returns 0.
        while (read(fds[0], &i, sizeof i) == static_cast<ssize_t>(sizeof i))
            reported.push_back(i);
        close(fds[0]);
        EXPECT_FALSE(fs::exists(path_ + ".corrupt-1"));
    }

    Log::clear();
    auto s = open();
    EXPECT_TRUE(storeLogLines().empty()) << storeLogLines().front();
    EXPECT_GE(s->getInt("n", -1), reported.back());
    int missing = 0;
    for (int r : reported)
        if (s->getInt("k" + std::to_string(r), -1) != r) ++missing;
    EXPECT_EQ(missing, 0) << "of " << reported.size() << " reported commits";
}

// ---------------------------------------------------------------------------------------------------------
// Broken files: moved aside byte for byte, one line says so, and the game starts on a fresh file.

// A real store file with enough rows to span several pages.
std::string realDatabase(const std::string& dir) {
    const std::string path = dir + "/real.db";
    {
        auto s = openSqliteStore(path);
        for (int i = 0; i < 400; ++i)
            s->setString("key" + std::to_string(i), std::string(60, 'a' + i % 26));
    }
    std::string bytes = readFile(path);
    std::error_code ec;
    fs::remove(path, ec);
    return bytes;
}

// Replaces the first match only. The callers pass texts of equal length, so nothing in the file
// shifts. No match gives nullopt, which fails the setup instead of letting an undamaged file pass
// as a broken one.
std::optional<std::string> patched(std::string bytes, const std::string& from, const std::string& to) {
    const size_t at = bytes.find(from);
    if (at == std::string::npos) return std::nullopt;
    bytes.replace(at, from.size(), to);
    return bytes;
}

struct BrokenStoreFile {
    const char* name;
    // Called from the test's setup with its own directory, where it may build a store to take
    // bytes from. nullopt means the damage could not be made.
    std::function<std::optional<std::string>(const std::string& dir)> bytes;
    const char* reason;  // part of the log line
};

// SQLite reads a file shorter than a page as an empty database; none of ours is ever shorter (a new file
// is renamed into place whole), so an empty or one-byte file is somebody else's too.
const BrokenStoreFile kBrokenFiles[] = {
    {"Empty", [](const std::string&) { return std::string(); }, "(the file is empty)"},
    {"OneByte", [](const std::string&) { return std::string("x"); }, "(file is not a database)"},
    {"RandomBytes", [](const std::string&) { return randomBytes(8192, 1); }, "(file is not a database)"},
    {"HeaderFragment", [](const std::string& d) { return realDatabase(d).substr(0, 40); }, "is corrupt ("},
    {"HeaderThenGarbage",
     [](const std::string& d) { return realDatabase(d).substr(0, 100) + randomBytes(8092, 2); },
     "is corrupt ("},
    {"TruncatedDatabase",
     [](const std::string& d) {
         std::string b = realDatabase(d);
         // The cut always falls inside a page. SQLite page sizes are powers of two from 512 up, so
         // half the file is a multiple of 256, and 100 bytes more is never a page boundary.
         return b.substr(0, b.size() / 2 + 100);
     },
     "is corrupt ("},
    {"PageOverwritten",
     [](const std::string& d) {
         std::string b = realDatabase(d);
         // The damage sits in the middle, far behind the header and the first page, so the file
         // still opens and only the integrity check can find it.
         return b.replace(b.size() / 2, 4096, randomBytes(4096, 3));
     },
     "is corrupt (integrity check failed: "},
    {"KvTableOfWrongShape",
     [](const std::string& d) {
         // The store is closed again at once and leaves a file with an empty kv table, whose
         // schema text the patch then alters.
         openSqliteStore(d + "/empty.db");
         return patched(readFile(d + "/empty.db"), "kind INTEGER", "kine INTEGER");
     },
     "(table kv has the wrong shape)"},
    {"ForeignTableOnly",
     [](const std::string& d) {
         openSqliteStore(d + "/empty.db");
         // SQLite's schema row holds the object's type, its name and its table's name one after
         // another, "table", "kv", "kv". Both names and the CREATE statement patched next have to
         // agree, or the schema itself would be malformed.
         const auto b = patched(readFile(d + "/empty.db"), "tablekvkv", "tablezzzz");
         return b ? patched(*b, "CREATE TABLE kv(", "CREATE TABLE zz(") : std::nullopt;
     },
     "(no kv table, holds table 'zz')"},
};

void PrintTo(const BrokenStoreFile& f, std::ostream* os) {
    *os << f.name;
}

class SqliteStoreRecoveryTest : public ::testing::TestWithParam<BrokenStoreFile> {
  protected:
    // Making the bytes may open stores in the same directory, so the log is cleared last and the
    // test counts only the lines about the broken file.
    void SetUp() override {
        ASSERT_FALSE(dir_.path.empty());
        const std::optional<std::string> bytes = GetParam().bytes(dir_.path);
        ASSERT_TRUE(bytes) << "the broken file could not be made";
        original_ = *bytes;
        writeFile(path_, original_);
        Log::clear();
    }

    TempDir dir_;
    std::string path_ = dir_.path + "/progress.db";
    std::string original_;
};

TEST_P(SqliteStoreRecoveryTest, BrokenFileIsMovedAsideAndTheStoreStartsFresh) {
    {
        auto s = openSqliteStore(path_);
        ASSERT_NE(s, nullptr);
        // The files cut from a real database did hold key1, so finding it here would mean that
        // damaged content was loaded.
        EXPECT_FALSE(s->hasKey("key1"));
        const auto lines = storeLogLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("store: " + path_ + " is ", 0), 0u) << lines[0];
        // The reason can come from SQLite's own message, and it must not break the log entry into
        // several lines.
        EXPECT_EQ(lines[0].find('\n'), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(GetParam().reason), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("; moved aside to " + path_ + ".corrupt-1, starting fresh"),
                  std::string::npos)
            << lines[0];
        s->setInt("coins", 5);
        s->setFloat("speed", 1.0f);
    }
    // Compared through EXPECT_TRUE so that a mismatch prints the message and not kilobytes of
    // binary data.
    EXPECT_TRUE(readFile(path_ + ".corrupt-1") == original_) << "the broken file must be kept byte for byte";
    Log::clear();
    // Opening once more proves that the replacement is a sound file holding the session's writes,
    // and that it is not moved aside in its turn.
    auto s = openSqliteStore(path_);
    EXPECT_EQ(s->getInt("coins"), 5);
    EXPECT_EQ(s->getFloat("speed"), 1.0f);
    EXPECT_TRUE(storeLogLines().empty());
}

INSTANTIATE_TEST_SUITE_P(Files, SqliteStoreRecoveryTest, ::testing::ValuesIn(kBrokenFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqliteStoreTest, EachCorruptionTakesTheNextFreeName) {
    const std::string first = randomBytes(4096, 4), second = randomBytes(4096, 5);
    writeFile(path_, first);
    // This one statement moves the first broken file aside and leaves a fresh one, which the next
    // line overwrites with other garbage. As .corrupt-1 is then taken, the second has to become
    // .corrupt-2 without replacing it.
    open()->setInt("coins", 1);
    writeFile(path_, second);
    open();
    EXPECT_TRUE(readFile(path_ + ".corrupt-1") == first);
    EXPECT_TRUE(readFile(path_ + ".corrupt-2") == second);
    EXPECT_EQ(storeLogLines().size(), 2u);
    EXPECT_TRUE(Log::contains("moved aside to " + path_ + ".corrupt-2, starting fresh"));
}

// A journal left beside a broken file holds that file's last commits: it goes with it, so the copy keeps
// them and the fresh database never replays them.
TEST_F(SqliteStoreTest, JournalBesideABrokenFileTravelsWithIt) {
    // Keeps a copy of the journal, since closing the store removes it. It is put back beside the
    // damaged file later, as a crash would have left the pair.
    std::string wal;
    {
        auto s = open();
        for (int i = 0; i < 400; ++i)
            s->setString("key" + std::to_string(i), std::string(60, 'a'));
    }
    {
        auto s = open();
        s->setString("key1", std::string(60, 'b'));  // the journal holds just this row's page
        s->commitFrame();
        wal = readFile(path_ + "-wal");  // read while open: closing folds it into the file
    }
    ASSERT_FALSE(wal.empty());
    std::string broken = readFile(path_);
    // SQLite's header is the first 100 bytes. It stays, so the file still looks like a database,
    // while everything behind it is random.
    broken.replace(100, broken.size() - 100, randomBytes(broken.size() - 100, 6));
    writeFile(path_, broken);
    writeFile(path_ + "-wal", wal);
    {
        auto s = open();
        EXPECT_FALSE(s->hasKey("key2"));
        s->setInt("gems", 1);
    }
    EXPECT_TRUE(readFile(path_ + ".corrupt-1") == broken);
    EXPECT_TRUE(readFile(path_ + ".corrupt-1-wal") == wal);
    auto s = open();
    // The journal holds key1 with the letter b. If the fresh database had replayed it, the key
    // would be back.
    EXPECT_FALSE(s->hasKey("key1"));
    EXPECT_EQ(s->getInt("gems"), 1);
    const auto lines = storeLogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" is corrupt ("), std::string::npos) << lines[0];
}

// A directory is moved as a whole under the same .corrupt-1 name, so whatever it held can still be
// found there.
TEST_F(SqliteStoreTest, DirectoryInPlaceOfTheFileIsMovedAside) {
    fs::create_directory(path_);
    writeFile(path_ + "/inside", "kept");
    open()->setInt("coins", 5);
    EXPECT_EQ(open()->getInt("coins"), 5);
    EXPECT_EQ(readFile(path_ + ".corrupt-1/inside"), "kept");
    const auto lines = storeLogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(path_ + " is corrupt (a directory, not a file)"), std::string::npos) << lines[0];
}

// ---------------------------------------------------------------------------------------------------------
// An intact file that cannot be opened right now: nothing about its bytes is known to be wrong, so it stays
// as it is, the game plays from memory, and once the file opens the session's writes land over its keys.

struct Outage {
    const char* name;
    bool keysReadable;  // the file reads but cannot be written: its keys show meanwhile
    // False when root gets past the obstacle; such a case is skipped under root, since no outage
    // would occur.
    bool blocksRoot;
    std::function<void(const std::string& path)> begin;
    // Undoes begin. It runs in the test and again in teardown, even for a skipped test that has no
    // file, so it must do no harm when there is nothing to undo.
    std::function<void(const std::string& path)> end;
};

const Outage kOutages[] = {
    {"DiskFull", false, true, [](const std::string&) { FileSizeCap::set(0); },
     [](const std::string&) { FileSizeCap::lift(); }},
    // SQLite then opens the journal index read-only: reads work, no write ever does on that connection.
    {"JournalIndexIsADirectory", true, true, [](const std::string& p) { fs::create_directory(p + "-shm"); },
     [](const std::string& p) { fs::remove(p + "-shm"); }},
    {"NoPermission", false, false, [](const std::string& p) { chmod(p.c_str(), 0); },
     [](const std::string& p) { chmod(p.c_str(), 0600); }},
};

void PrintTo(const Outage& o, std::ostream* os) {
    *os << o.name;
}

class SqliteStoreOutageTest : public ::testing::TestWithParam<Outage> {
  protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.path.empty());
        if (!GetParam().blocksRoot && geteuid() == 0) GTEST_SKIP() << "root opens it anyway";
        {
            // Closed at the end of this block, so original_ holds every key and no journal is left
            // that could change the file later.
            auto s = openSqliteStore(path_);
            s->setInt("cash", 5000);
            s->setInt("level", 7);
            s->setString("name", "pickup");
            s->setInt("oldCar", 2);
            s->setFloat("volume", 0.75f);
        }
        original_ = readFile(path_);
        ASSERT_FALSE(fs::exists(path_ + "-wal")) << "a clean close leaves the file alone";
        Log::clear();
    }
    // A failed assertion can end the test while the outage still holds, so it is ended here as
    // well, before the directory has to be deleted.
    void TearDown() override {
        GetParam().end(path_);
        FileSizeCap::lift();
    }

    TempDir dir_;
    std::string path_ = dir_.path + "/progress.db";
    std::string original_;
};

TEST_P(SqliteStoreOutageTest, IntactFileIsLeftAsItIsAndGetsTheSessionsWritesOnceItOpens) {
    const Outage& outage = GetParam();
    outage.begin(path_);
    auto s = openSqliteStore(path_);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(storeLogLines().size(), 1u) << "the player hears of it at start, before anything is written";
    EXPECT_EQ(s->getInt("cash", -1), outage.keysReadable ? 5000 : -1);
    s->setInt("level", 8);
    s->setInt("coins", 3);
    s->deleteKey("oldCar");
    // Runs for three retry periods, so more than one attempt fails and a line logged per attempt
    // would show up in the counts below. The edit at frame 10 checks that writes made well into
    // the outage are kept too.
    for (int f = 0; f < 3 * kStoreRetryFrames; ++f) {
        if (f == 10) s->setString("name", "van");
        s->commitFrame();
    }
    EXPECT_EQ(s->getInt("level"), 8);
    EXPECT_EQ(s->getInt("coins"), 3);
    EXPECT_FALSE(s->hasKey("oldCar"));
    EXPECT_EQ(s->getString("name"), "van");
    const auto lines = storeLogLines();
    ASSERT_EQ(lines.size(), 1u) << "said once, however many retries fail";
    EXPECT_NE(lines[0].find(path_), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("kept in memory"), std::string::npos) << lines[0];
    EXPECT_EQ(logLines("notice:").size(), 1u);

    outage.end(path_);  // read before the store's next try: the test cannot read a file of mode 000 either
    EXPECT_TRUE(readFile(path_) == original_) << "the file must stay byte for byte";
    EXPECT_FALSE(fs::exists(path_ + ".corrupt-1"));
    ASSERT_TRUE(commitUntilSaved(*s));
    // The file began with cash 5000, level 7, name "pickup", oldCar 2 and volume 0.75. The session
    // set level, coins and name and deleted oldCar, so those four follow the session and cash and
    // volume follow the file.
    auto expectMerged = [](Store& st) {
        EXPECT_EQ(st.getInt("cash"), 5000) << "a key the session never wrote keeps the file's value";
        EXPECT_EQ(st.getFloat("volume"), 0.75f);
        EXPECT_EQ(st.getInt("level"), 8) << "the session's writes win";
        EXPECT_EQ(st.getInt("coins"), 3);
        EXPECT_EQ(st.getString("name"), "van");
        EXPECT_FALSE(st.hasKey("oldCar"));
    };
    expectMerged(*s);
    s.reset();
    // The log still holds the outage and the recovery; without clearing it the check that
    // reopening is silent would fail.
    Log::clear();
    auto again = openSqliteStore(path_);
    expectMerged(*again);
    EXPECT_TRUE(storeLogLines().empty());
    EXPECT_FALSE(fs::exists(path_ + ".corrupt-1"));
}

INSTANTIATE_TEST_SUITE_P(Outages, SqliteStoreOutageTest, ::testing::ValuesIn(kOutages),
                         [](const auto& info) { return std::string(info.param.name); });

// The disk fills up mid-run: frames go on writing, nothing of it is dropped, and it lands once there is room.
TEST_F(SqliteStoreTest, CommitsThatFailKeepEveryFramesWritesUntilTheyLand) {
    auto s = open();
    s->setInt("cash", 100);
    s->setInt("level", 1);
    s->commitFrame();
    FileSizeCap::set(0);
    for (int f = 0; f < 2 * kStoreRetryFrames; ++f) {
        // Changes on every frame, so the last failed frame leaves it at 100 plus twice
        // kStoreRetryFrames minus 1, the value expected in memory and later on disk.
        s->setInt("cash", 100 + f);
        // level and car are each written in a single frame whose commit fails. Were a failed
        // commit to drop its edits, no later frame would write them again, while cash would still
        // look right.
        if (f == 5) s->setInt("level", 2);
        if (f == 6) s->setString("car", "van");
        s->commitFrame();
    }
    EXPECT_EQ(s->getInt("cash"), 100 + 2 * kStoreRetryFrames - 1);
    const auto lines = storeLogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("could not save to " + path_), std::string::npos) << lines[0];
    EXPECT_EQ(logLines("notice:").size(), 1u);

    FileSizeCap::lift();
    ASSERT_TRUE(commitUntilSaved(*s));
    auto reader = open();  // a second connection sees what a crash now would leave
    EXPECT_EQ(reader->getInt("cash"), 100 + 2 * kStoreRetryFrames - 1);
    EXPECT_EQ(reader->getInt("level"), 2);
    EXPECT_EQ(reader->getString("car"), "van");
    s->setInt("cash", 1);
    s->commitFrame();
    // Had the store gone back to waiting a retry period between attempts, this single commit would
    // not be on disk yet.
    EXPECT_EQ(open()->getInt("cash"), 1) << "commits go on every frame after the outage";
}

// ---------------------------------------------------------------------------------------------------------
// Saved progress and analytics are the player's: owner-only whatever the umask.

std::string modeOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return "missing";
    char b[8];
    std::snprintf(b, sizeof b, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return b;
}

TEST_F(SqliteStoreTest, FilesAndDirectoriesAreOwnerOnlyUnderAnOpenUmask) {
    // A mask of 0 removes no bits from the modes that files are created with, so the modes seen
    // are those the code asked for. The old mask returns when the test leaves its scope, a failed
    // assertion included.
    struct Umask {
        mode_t old = umask(0);
        ~Umask() { umask(old); }
    } open000;
    const std::string data = dir_.path + "/share/zorvanta";
    path_ = data + "/progress.db";
    {
        auto s = open();
        s->setInt("coins", 5);
        // The journal and its index are checked while the store is open and has committed, because
        // a clean close removes them.
        s->commitFrame();
        for (const std::string& p : {dir_.path + "/share", data})
            EXPECT_EQ(modeOf(p), "0700") << p;
        for (const char* suffix : {"", "-wal", "-shm"})
            EXPECT_EQ(modeOf(path_ + suffix), "0600") << suffix;
    }
    writeFile(path_, "broken");  // the fresh file made after moving a broken one aside
    open()->setInt("coins", 6);
    EXPECT_EQ(modeOf(path_), "0600");

    Analytics::setFile(data + "/analytics.jsonl");
    Analytics::event("opened");
    Analytics::setFile("");
    EXPECT_EQ(modeOf(data + "/analytics.jsonl"), "0600");
    EXPECT_NE(readFile(data + "/analytics.jsonl").find("\"opened\""), std::string::npos);

    std::string error;
    ASSERT_TRUE(makeDataDir(dir_.path + "/other/deeper", error)) << error;
    // makeDataDir creates two levels here, and the one in between must be as private as the last.
    EXPECT_EQ(modeOf(dir_.path + "/other"), "0700");
    EXPECT_EQ(modeOf(dir_.path + "/other/deeper"), "0700");
    // path_ is a regular file by now, so no directory can be made below it, and the error has to
    // name the path that stands in the way.
    EXPECT_FALSE(makeDataDir(path_ + "/inside", error)) << "a file stands where a directory must be";
    EXPECT_NE(error.find(path_), std::string::npos) << error;
}

}  // namespace
}  // namespace zv
