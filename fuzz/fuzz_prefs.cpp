// The preference store's file: the input is written as prefs.sqlite3 in an empty data folder and
// opened through the store's own open path (checks, recovery of a damaged file, the table), then
// read, written, saved and closed. The folder is emptied after each input, moved-aside copies
// included.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "FuzzScratch.hpp"
#include "platform/prefs/SqlitePreferenceStore.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lh::fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto file = lh::fuzz::WriteScratch("data/prefs.sqlite3", data, size);
    {
        auto store = lh::SqlitePreferenceStore::Open(file);
        int coins = store->GetInt("coins", 0);
        store->HasKey("Level");
        store->SetInt("coins", coins == 7 ? 8 : 7);
        store->SetInt("Level0", 1);
        store->DeleteKey("Level0");
        store->Save();
    }
    std::error_code ignored;
    std::filesystem::remove_all(file.parent_path(), ignored);
    return 0;
}
