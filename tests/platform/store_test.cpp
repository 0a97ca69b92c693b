#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/log.h"
#include "platform/store/store.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

struct TempDir {
    std::string path;
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "zv-store-test-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(rng());
    return s;
}

// Store lines only; every test starts from an empty log.
std::vector<std::string> storeLogLines() {
    std::vector<std::string> out;
    for (const std::string& l : Log::lines())
        if (l.rfind("store:", 0) == 0) out.push_back(l);
    return out;
}

bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// ---------------------------------------------------------------------------------------------------------
// Semantics shared by both backends.

struct Backend {
    const char* name;
    bool onDisk;
};

void PrintTo(const Backend& b, std::ostream* os) {
    *os << b.name;
}

class StoreTest : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.path.empty());
        Log::clear();
        store_ = GetParam().onDisk ? openSqliteStore(dir_.path + "/progress.db") : makeMemoryStore();
    }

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
            store_->commitFrame();
        }
    }
}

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
    const std::string text("line\none\0after a NUL, \xC3\xBC", 25);
    store_->setInt("min", std::numeric_limits<int>::min());
    store_->setInt("max", std::numeric_limits<int>::max());
    for (size_t k = 0; k < std::size(floats); ++k)
        store_->setFloat("f" + std::to_string(k), floats[k]);
    store_->setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    store_->setString("text", text);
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

INSTANTIATE_TEST_SUITE_P(Backends, StoreTest,
                         ::testing::Values(Backend{"Memory", false}, Backend{"Sqlite", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------------
// The SQLite file: what one process writes, the next one reads.

class SqliteStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.path.empty());
        Log::clear();
    }
    std::unique_ptr<Store> open() { return openSqliteStore(path_); }

    TempDir dir_;
    std::string path_ = dir_.path + "/progress.db";
};

TEST_F(SqliteStoreTest, ValuesSurviveReopenWithTheirType) {
    const float floats[] = {-0.0f, std::numeric_limits<float>::denorm_min(), 1.0f, 0.1f,
                            std::numeric_limits<float>::infinity()};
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
// whether the frame loop commits them or the store's destructor does.
TEST_F(SqliteStoreTest, FrameEditsReachTheFileAsTheyReadInMemory) {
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
    for (const Case& c : cases) {
        for (bool explicitCommit : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (explicitCommit ? ", commitFrame" : ", destructor"));
            std::error_code ec;
            fs::remove(path_, ec);
            {
                auto s = open();
                s->deleteAll();
                s->setInt("a", 1);
                s->setFloat("b", 2.5f);
                s->setString("c", "three");
                s->commitFrame();
                c.frame(*s);
                c.expect(*s);
                if (explicitCommit) s->commitFrame();
            }
            auto s = open();
            c.expect(*s);
        }
    }
    EXPECT_TRUE(storeLogLines().empty());
}

// A second connection sees the file as a crash would leave it.
TEST_F(SqliteStoreTest, CommitFramePersistsBeforeTheStoreCloses) {
    auto writer = open();
    writer->setInt("coins", 12);
    EXPECT_FALSE(open()->hasKey("coins")) << "uncommitted writes must not be on disk yet";
    writer->commitFrame();
    EXPECT_EQ(open()->getInt("coins"), 12);
    writer->setInt("coins", 13);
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

// SQLite treats a zero-length file as an empty database: nothing is moved aside.
TEST_F(SqliteStoreTest, ZeroLengthFileOpensAsAnEmptyStore) {
    writeFile(path_, "");
    open()->setInt("coins", 5);
    EXPECT_EQ(open()->getInt("coins"), 5);
    EXPECT_FALSE(fs::exists(path_ + ".corrupt-1"));
    EXPECT_TRUE(storeLogLines().empty());
}

TEST_F(SqliteStoreTest, UncreatableFileFallsBackToMemory) {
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
    EXPECT_NE(lines[0].find("memory only"), std::string::npos) << lines[0];
    EXPECT_EQ(readFile(dir_.path + "/notADirectory"), "x");
}

// A row a later build wrote with a type this one does not know: the rest loads, the row stays on disk.
TEST_F(SqliteStoreTest, RowOfUnknownTypeIsSkippedAndKept) {
    {
        auto s = open();
        s->setInt("coins", 5);
        s->setString("strangeRow", "payload-bytes");  // kind 2 is stored as one byte before the text
    }
    std::string bytes = readFile(path_);
    const std::string known = std::string("strangeRow\x02payload-bytes", 24);
    const size_t at = bytes.find(known);
    ASSERT_NE(at, std::string::npos) << "the row's record layout changed; update this patch";
    bytes[at + 10] = '\x07';
    writeFile(path_, bytes);

    {
        auto s = open();
        EXPECT_EQ(s->getInt("coins"), 5);
        EXPECT_FALSE(s->hasKey("strangeRow"));
        const auto lines = storeLogLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("'strangeRow'"), std::string::npos) << lines[0];
        s->setInt("coins", 6);
    }
    EXPECT_FALSE(fs::exists(path_ + ".corrupt-1"));
    EXPECT_NE(readFile(path_).find(std::string("strangeRow\x07payload-bytes", 24)), std::string::npos);
}

// ---------------------------------------------------------------------------------------------------------
// Killed mid-write: every commit reported before the kill is on disk, and the file is never damaged.

TEST_F(SqliteStoreTest, KilledWriterLosesNoCommittedFrame) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    std::vector<int> reported;
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_NE(pid, -1);
        if (pid == 0) {
            close(fds[0]);
            try {
                auto s = openSqliteStore(path_);
                for (int i = s->getInt("n") + 1;; ++i) {
                    s->setInt("n", i);
                    s->setInt("k" + std::to_string(i), i);
                    s->commitFrame();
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
                if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
                    kill(pid, SIGKILL);
                    waitpid(pid, nullptr, 0);
                }
            }
        } reaper{pid};
        close(fds[1]);
        int first = 0;
        ASSERT_EQ(read(fds[0], &first, sizeof first), static_cast<ssize_t>(sizeof first));
        reported.push_back(first);
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(rng)));
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        reaper.pid = 0;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "writer exited by itself: " << status;
        int i = 0;
        while (read(fds[0], &i, sizeof i) == static_cast<ssize_t>(sizeof i))
            reported.push_back(i);
        close(fds[0]);

        Log::clear();
        auto s = open();
        EXPECT_TRUE(storeLogLines().empty()) << storeLogLines().front();
        EXPECT_FALSE(fs::exists(path_ + ".corrupt-1"));
        const int n = s->getInt("n", -1);
        EXPECT_GE(n, reported.back());
        EXPECT_LE(n, reported.back() + 1) << "at most the frame being written when killed is unreported";
        int missing = 0;
        for (int r : reported)
            if (s->getInt("k" + std::to_string(r), -1) != r) ++missing;
        EXPECT_EQ(missing, 0) << "of " << reported.size() << " reported commits";
    }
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

std::string patched(std::string bytes, const std::string& from, const std::string& to) {
    const size_t at = bytes.find(from);
    if (at == std::string::npos) return {};
    bytes.replace(at, from.size(), to);
    return bytes;
}

struct BrokenFile {
    const char* name;
    std::function<std::string(const std::string& dir)> bytes;
    const char* reason;  // part of the log line
};

const BrokenFile kBrokenFiles[] = {
    {"RandomBytes", [](const std::string&) { return randomBytes(8192, 1); }, "(file is not a database)"},
    {"HeaderFragment", [](const std::string& d) { return realDatabase(d).substr(0, 40); }, "is corrupt ("},
    {"HeaderThenGarbage",
     [](const std::string& d) { return realDatabase(d).substr(0, 100) + randomBytes(8092, 2); },
     "is corrupt ("},
    {"TruncatedDatabase",
     [](const std::string& d) {
         std::string b = realDatabase(d);
         return b.substr(0, b.size() / 2 + 100);
     },
     "is corrupt ("},
    {"PageOverwritten",
     [](const std::string& d) {
         std::string b = realDatabase(d);
         return b.replace(b.size() / 2, 4096, randomBytes(4096, 3));
     },
     "is corrupt (integrity check failed: "},
    {"KvTableOfWrongShape",
     [](const std::string& d) {
         openSqliteStore(d + "/empty.db");
         return patched(readFile(d + "/empty.db"), "kind INTEGER", "kine INTEGER");
     },
     "(table kv has the wrong shape)"},
    {"ForeignTableOnly",
     [](const std::string& d) {
         openSqliteStore(d + "/empty.db");
         const std::string b = patched(readFile(d + "/empty.db"), "tablekvkv", "tablezzzz");
         return patched(b, "CREATE TABLE kv(", "CREATE TABLE zz(");
     },
     "(no kv table, holds table 'zz')"},
};

void PrintTo(const BrokenFile& f, std::ostream* os) {
    *os << f.name;
}

class SqliteStoreRecoveryTest : public ::testing::TestWithParam<BrokenFile> {
  protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.path.empty());
        original_ = GetParam().bytes(dir_.path);
        ASSERT_FALSE(original_.empty()) << "the broken file could not be made";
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
        EXPECT_FALSE(s->hasKey("key1"));
        const auto lines = storeLogLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("store: " + path_ + " is ", 0), 0u) << lines[0];
        EXPECT_EQ(lines[0].find('\n'), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(GetParam().reason), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("; moved aside to " + path_ + ".corrupt-1, starting fresh"),
                  std::string::npos)
            << lines[0];
        s->setInt("coins", 5);
        s->setFloat("speed", 1.0f);
    }
    EXPECT_TRUE(readFile(path_ + ".corrupt-1") == original_) << "the broken file must be kept byte for byte";
    Log::clear();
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
    EXPECT_FALSE(s->hasKey("key1"));
    EXPECT_EQ(s->getInt("gems"), 1);
    const auto lines = storeLogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" is corrupt ("), std::string::npos) << lines[0];
}

TEST_F(SqliteStoreTest, DirectoryInPlaceOfTheFileIsMovedAside) {
    fs::create_directory(path_);
    writeFile(path_ + "/inside", "kept");
    open()->setInt("coins", 5);
    EXPECT_EQ(open()->getInt("coins"), 5);
    EXPECT_EQ(readFile(path_ + ".corrupt-1/inside"), "kept");
    const auto lines = storeLogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(path_ + " is unreadable ("), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace zv
