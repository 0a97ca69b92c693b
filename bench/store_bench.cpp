#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "alloc_counter.h"
#include "platform/store/store.h"

namespace {

// A scratch directory that takes the database and its WAL with it.
struct ScratchDir {
    std::string path;
    ScratchDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zv-store-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

// The steady frame of a drive: the odometer and the speed change, the frame loop commits.
void BM_StoreCommit_2Keys(benchmark::State& state) {
    ScratchDir dir;
    if (dir.path.empty()) {
        state.SkipWithError("cannot create a temporary directory");
        return;
    }
    {
        auto store = zv::openSqliteStore(dir.path + "/progress.db");
        store->setInt("distance", 0);
        store->setFloat("topSpeed", 0.0f);
        store->commitFrame();

        int i = 0;
        const std::uint64_t before = zv::bench::allocations();
        for (auto _ : state) {
            ++i;
            store->setInt("distance", i);
            store->setFloat("topSpeed", static_cast<float>(i) * 0.25f);
            store->commitFrame();
        }
        const std::uint64_t after = zv::bench::allocations();
        state.counters["allocs_per_iter"] =
            benchmark::Counter(static_cast<double>(after - before) / static_cast<double>(state.iterations()));
    }
}
BENCHMARK(BM_StoreCommit_2Keys);

}  // namespace
