// The game process itself, killed at random moments while it opens, creates, writes and checkpoints its
// saved progress; the next start must find every save it reported and nothing broken.
// ZV_STORE_ROUNDS=N runs N rounds with more long ones (scripts/soak-store).
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/log.h"
#include "platform/store/store.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kBlobs = 4;
constexpr size_t kBlobBytes = 16 * 1024;  // a round's save spans many pages, so kills land inside it
constexpr uintmax_t kWalBound = 1 << 20;  // bytes: the journal's size limit

std::string blob(int round, int j) {
    return std::string(kBlobBytes, static_cast<char>('a' + (round + j) % 26)) + std::to_string(round);
}

std::string modeOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return "missing";
    char b[8];
    std::snprintf(b, sizeof b, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return b;
}

uintmax_t fileSize(const std::string& path) {
    std::error_code ec;
    const uintmax_t n = fs::file_size(path, ec);
    return ec ? 0 : n;
}

struct KilledRun {
    std::string out;
    bool killed = false;  // false: it exited by itself
};

// Starts the game under umask 000 writing this round's keys, and kills it `after` its start.
KilledRun runAndKill(const std::vector<std::string>& args, Clock::duration after) {
    KilledRun r;
    int fds[2];
    if (pipe(fds) != 0) return r;
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        umask(0);
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return r;
    }
    const Clock::time_point deadline = start + after;
    char buf[4096];
    bool open = true;
    while (open) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0)
            open = false;
        else
            r.out.append(buf, static_cast<size_t>(n));
    }
    std::this_thread::sleep_until(deadline);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    r.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        r.out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    return r;
}

std::vector<std::string> linesStarting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (text.compare(at, prefix.size(), prefix) == 0) out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

TEST(StoreProcess, KilledGameRunsLoseNoReportedSaveAndBreakNothing) {
    const char* env = std::getenv("ZV_STORE_ROUNDS");
    const bool soak = env && *env;
    const int rounds = soak ? std::max(1, std::atoi(env)) : 40;
    const int longEvery = soak ? 16 : 32;  // rounds that outlive the 2 s background checkpoint
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);

    const fs::path root = fs::temp_directory_path() / ("zv-store-process-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    const std::string data = (root / "data").string(), path = data + "/progress.db";
    struct Cleanup {
        fs::path p;
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(p, ec);
        }
    } cleanup{root};

    std::vector<int> reported;  // rounds whose save the game reported before it was killed
    int corrupt = 0, otherStoreLines = 0, exitedEarly = 0;
    uintmax_t walMax = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        std::vector<std::string> args = {
            ZV_BINARY,    "--headless",
            "--scene",    "Stage_1",
            "--seconds",  "86400",  // the longest run: a finished level pauses, and paused frames are quick
            "--data-dir", data,
            "--pref",     "round=int:" + std::to_string(round),
            "--pref",     "k" + std::to_string(round) + "=int:" + std::to_string(round)};
        for (int j = 0; j < kBlobs; ++j) {
            args.push_back("--pref");
            args.push_back("blob" + std::to_string(j) + "=text:" + blob(round, j));
        }
        using std::chrono::microseconds;
        microseconds after;
        if (round % longEvery == longEvery - 1)
            after = microseconds(std::uniform_int_distribution<int>(1'900'000, 2'600'000)(rng));
        else if (round % 4 == 3)
            after = microseconds(std::uniform_int_distribution<int>(40'000, 400'000)(rng));
        else
            after = microseconds(std::uniform_int_distribution<int>(0, 40'000)(rng));  // start-up: open, save
        const KilledRun run = runAndKill(args, after);
        if (!run.killed) {
            ++exitedEarly;
            ADD_FAILURE() << "the game exited by itself:\n" << run.out;
        }
        for (const std::string& l : linesStarting(run.out, "store:")) {
            ++(l.find(" is corrupt (") != std::string::npos ? corrupt : otherStoreLines);
            ADD_FAILURE() << l;
        }
        if (run.out.find("scene: loaded") != std::string::npos) reported.push_back(round);
        std::error_code ec;  // a round killed before the game made its directory leaves none
        for (const auto& e : fs::directory_iterator(data, ec))
            if (e.path().filename().string().find(".corrupt-") != std::string::npos) {
                ++corrupt;
                ADD_FAILURE() << e.path() << " appeared";
            }
        walMax = std::max(walMax, fileSize(path + "-wal"));
        if (fs::exists(path) && reported.size() <= 1) {  // the first file the game made
            EXPECT_EQ(modeOf(data), "0700");
            EXPECT_EQ(modeOf(path), "0600");
        }
        for (const std::string& f : {path + "-wal", path + "-shm", data + "/analytics.jsonl"}) {
            if (fs::exists(f)) {
                EXPECT_EQ(modeOf(f), "0600") << f;
            }
        }
        if (HasFatalFailure()) break;
    }
    EXPECT_LE(walMax, kWalBound) << "the journal keeps growing across killed runs";
    ASSERT_FALSE(reported.empty()) << "no round got as far as its save";

    Log::clear();
    auto s = openSqliteStore(path);
    for (const std::string& l : Log::lines())
        if (l.rfind("store:", 0) == 0) ADD_FAILURE() << l;
    int lost = 0;
    for (int r : reported)
        if (s->getInt("k" + std::to_string(r), -1) != r) ++lost;
    EXPECT_EQ(lost, 0) << "of " << reported.size() << " reported saves";
    const int last = s->getInt("round", -1);
    EXPECT_GE(last, reported.back());
    for (int j = 0; j < kBlobs; ++j)
        EXPECT_TRUE(s->getString("blob" + std::to_string(j)) == blob(last, j))
            << "a save lands whole: blob" << j << " is not from round " << last;
    EXPECT_EQ(s->getInt("k" + std::to_string(last), -1), last);

    std::cout << "store-soak: rounds " << rounds << ", reported saves " << reported.size()
              << ", corrupt files " << corrupt << ", lost commits " << lost << ", other store lines "
              << otherStoreLines << ", exited early " << exitedEarly << ", wal size max " << walMax
              << " bytes\n";
}

}  // namespace
}  // namespace zv
