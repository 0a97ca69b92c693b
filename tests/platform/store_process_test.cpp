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
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "platform/services/log.h"
#include "platform/store/store.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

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

// The lines the game writes on its way up, in order. A round's kill is timed from one of them, so it
// lands in the same stretch of start-up however slow this build or this machine is.
enum Mark { kOpening, kSaved, kLoaded, kMarks };
constexpr const char* kMarkText[kMarks] = {"boot: opening saved progress", "boot: saved ", "scene: loaded"};
constexpr Clock::duration kUnseen = Clock::duration::min();
// A hang guard for a game that never reaches its mark, not a speed goal.
constexpr auto kMarkWait = std::chrono::seconds(120);

struct KillPlan {
    Mark from;
    Clock::duration after;
};

struct KilledRun {
    std::string out;  // everything the game wrote before it died
    bool killed = false;  // false: it exited by itself
    std::array<Clock::duration, kMarks> seen;  // after the fork, as read here before the kill; or kUnseen
};

// Starts the game under umask 000 writing this round's keys, and kills it `plan.after` once it has
// written the line `plan.from`.
KilledRun runAndKill(const std::vector<std::string>& args, const KillPlan& plan) {
    KilledRun r;
    r.seen.fill(kUnseen);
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
    Clock::time_point deadline = start + kMarkWait;
    size_t scanned = 0;  // r.out up to here is whole lines already looked at
    char buf[4096];
    bool open = true;
    while (open) {
        const Clock::time_point now = Clock::now();
        if (now >= deadline) break;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) {
            open = false;
            continue;
        }
        const Clock::time_point got = Clock::now();
        r.out.append(buf, static_cast<size_t>(n));
        for (size_t end; (end = r.out.find('\n', scanned)) != std::string::npos; scanned = end + 1)
            for (int m = 0; m < kMarks; ++m)
                if (r.seen[m] == kUnseen &&
                    r.out.compare(scanned, std::strlen(kMarkText[m]), kMarkText[m]) == 0) {
                    r.seen[m] = got - start;
                    if (m == plan.from) deadline = got + plan.after;
                }
    }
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

bool has(const std::string& out, const char* lineStart) {
    return out.compare(0, std::strlen(lineStart), lineStart) == 0 ||
           out.find(std::string("\n") + lineStart) != std::string::npos;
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
    int midSave = 0;  // rounds killed after the store began to open and before the save was reported
    // The store's start-up (open, mend, write these keys) as the last round that got through it took: a few
    // milliseconds, several times that under the sanitizers or on a busy machine.
    Clock::duration storeTime = kUnseen, longestStart{};
    auto upTo = [&rng](Clock::duration most) {
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(most).count();
        return std::chrono::microseconds(std::uniform_int_distribution<long long>(0, us)(rng));
    };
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
        KillPlan plan;
        // The background checkpoint runs 2 s after the run's first commit, the save of these keys.
        if (round % longEvery == longEvery - 1)
            plan = {kSaved, 1900ms + upTo(700ms)};
        else if (round % 4 == 3 || storeTime == kUnseen)
            plan = {kLoaded, upTo(400ms)};  // the frames commit what they write
        else
            plan = {kOpening, upTo(storeTime * 5 / 4)};  // open, create or mend, write; some land just after
        const KilledRun run = runAndKill(args, plan);
        if (!run.killed) {
            ++exitedEarly;
            ADD_FAILURE() << "the game exited by itself:\n" << run.out;
        } else if (!has(run.out, kMarkText[plan.from])) {
            ADD_FAILURE() << "the game never wrote \"" << kMarkText[plan.from] << "\":\n" << run.out;
        }
        for (const std::string& l : linesStarting(run.out, "store:")) {
            ++(l.find(" is corrupt (") != std::string::npos ? corrupt : otherStoreLines);
            ADD_FAILURE() << l;
        }
        if (has(run.out, kMarkText[kSaved]))
            reported.push_back(round);
        else if (has(run.out, kMarkText[kOpening]))
            ++midSave;
        // Both lines in one read: the store was quicker than this loop saw, so the last measure stands.
        if (run.seen[kOpening] != kUnseen && run.seen[kSaved] > run.seen[kOpening])
            storeTime = run.seen[kSaved] - run.seen[kOpening];
        longestStart = std::max(longestStart, run.seen[kSaved]);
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
    EXPECT_GT(midSave, 0) << "no round was killed between opening the store and its save";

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

    using std::chrono::milliseconds;
    std::cout << "store-soak: rounds " << rounds << ", reported saves " << reported.size()
              << ", killed mid-save " << midSave << ", slowest start-up to the save "
              << std::chrono::duration_cast<milliseconds>(longestStart).count() << " ms, corrupt files "
              << corrupt << ", lost commits " << lost << ", other store lines " << otherStoreLines
              << ", exited early " << exitedEarly << ", wal size max " << walMax << " bytes\n";
}

}  // namespace
}  // namespace zv
