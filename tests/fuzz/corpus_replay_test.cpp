// Every input that ever crashed or hung a fuzz target, and the seeds it starts from, replayed through the
// same entry on every test run: a fixed finding stays fixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/targets.h"

using namespace zv;

namespace {
std::vector<std::filesystem::path> inputsOf(const std::string& target) {
    std::vector<std::filesystem::path> files;
    // tests/fuzz_corpus: what crashed or hung; tests/fuzz/seeds: starting points content/ does not hold.
    for (const char* root : {ZV_TESTS_DIR "/fuzz_corpus/", ZV_TESTS_DIR "/fuzz/seeds/"}) {
        std::filesystem::path dir = root + target;
        if (!std::filesystem::is_directory(dir)) continue;
        for (auto& e : std::filesystem::directory_iterator(dir))
            if (e.is_regular_file()) files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}
}  // namespace

class FuzzCorpus : public ::testing::TestWithParam<fuzz::Target> {};

TEST_P(FuzzCorpus, EveryKeptInputRunsThroughItsTarget) {
    const fuzz::Target& t = GetParam();
    auto files = inputsOf(t.name);
    ASSERT_FALSE(files.empty()) << "no seeds or findings for " << t.name;
    for (const auto& f : files) {
        SCOPED_TRACE(f.string());
        std::ifstream in(f, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        t.run(bytes.data(), bytes.size());  // a finding that is back aborts here, naming its invariant
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus, ::testing::ValuesIn(fuzz::kTargets),
                         [](const auto& info) { return std::string(info.param.name); });
