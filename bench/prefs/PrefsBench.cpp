// Cost of the stored preferences as the game uses them: a write commits to the file, reads come
// from memory.
#include "platform/core/Log.hpp"
#include "platform/prefs/SqlitePreferenceStore.hpp"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Fewer keys than the loops make passes, so the benchmarks go round the same set again and again.
constexpr int kKeys = 64;  // about the number of keys a played installation holds

// A store on a fresh file in a temporary folder, removed afterwards.
class TempStore {
  public:
    TempStore() {
        // mkdtemp overwrites the six X's in place, so the pattern has to be a mutable string;
        // afterwards it holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "ledgehop-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) m_dir = pattern;
        m_store = lh::SqlitePreferenceStore::Open(m_dir / "prefs.sqlite3");
        // Even indices give "Level0", "Level2", odd ones "Hand1", "Hand3", so no two keys are
        // equal.
        for (int i = 0; i < kKeys; ++i)
            m_keys.push_back(i % 2 ? "Hand" + std::to_string(i) : "Level" + std::to_string(i));
        for (int i = 0; i < kKeys; ++i) m_store->SetInt(m_keys[i], i);
    }
    ~TempStore() {
        // Members are destroyed only after this body, so the store is released by hand before its
        // folder is deleted.
        m_store.reset();
        fs::remove_all(m_dir);
    }
    lh::SqlitePreferenceStore& Store() { return *m_store; }
    // Wraps the index, so callers can pass a counter that keeps growing: 64 gives "Level0" again.
    const std::string& Key(std::size_t i) const { return m_keys[i % m_keys.size()]; }

  private:
    fs::path m_dir;
    std::unique_ptr<lh::SqlitePreferenceStore> m_store;
    std::vector<std::string> m_keys;
};

void BM_SetInt(benchmark::State& state) {
    TempStore temp;
    std::size_t i = 0;
    for (auto _ : state) {
        // The first 64 writes repeat the values stored by the constructor; from i = 64 on, the
        // value differs from the stored one (key 0 goes from 0 to 64).
        temp.Store().SetInt(temp.Key(i), static_cast<int>(i));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetInt);

void BM_SetIntThenSave(benchmark::State& state) {
    TempStore temp;
    std::size_t i = 0;
    for (auto _ : state) {
        temp.Store().SetInt(temp.Key(i), static_cast<int>(i));
        temp.Store().Save();
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetIntThenSave);

void BM_GetInt(benchmark::State& state) {
    TempStore temp;
    std::size_t i = 0;
    // DoNotOptimize keeps the compiler from dropping a read whose result is unused.
    for (auto _ : state) benchmark::DoNotOptimize(temp.Store().GetInt(temp.Key(i++)));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetInt);

void BM_GetIntAbsent(benchmark::State& state) {
    TempStore temp;
    // The stored keys begin with "Level" or "Hand", so this lookup misses on each pass.
    for (auto _ : state) benchmark::DoNotOptimize(temp.Store().GetInt("FirstTimeHack", 0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetIntAbsent);

void BM_HasKey(benchmark::State& state) {
    TempStore temp;
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(temp.Store().HasKey(temp.Key(i++)));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HasKey);

void BM_Open(benchmark::State& state) {
    TempStore temp;
    const fs::path file = temp.Store().File();
    // The returned store dies at the end of the statement, so the time covers closing as well as
    // opening, on a file that already holds 64 keys and that temp still has open.
    for (auto _ : state) benchmark::DoNotOptimize(lh::SqlitePreferenceStore::Open(file));
}
BENCHMARK(BM_Open)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    lh::Log::SetConsole(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
