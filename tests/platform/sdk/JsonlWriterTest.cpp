// The analytics records' file: appended whole, rotated at its cap, the oldest dropped.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "SimTestSupport.hpp"
#include "platform/core/Log.hpp"
#include "platform/sdk/sim/JsonlWriter.hpp"

namespace lh::sdk::sim {
namespace {

using test::ReadJsonl;

nlohmann::ordered_json Record(int n) {
    nlohmann::ordered_json r;
    r["type"] = "event";
    r["n"] = n;
    return r;
}

TEST(JsonlWriter, RotatesAtItsCapKeepingWholeRecordsAndDroppingTheOldest) {
    test::TempDir dir;
    const auto file = dir.Path() / "analytics" / "gameanalytics.jsonl";
    std::filesystem::create_directories(file.parent_path());
    // A file an earlier run left counts toward the cap.
    std::ofstream(file) << Record(-1).dump() << '\n';
    constexpr std::uintmax_t kCap = 100;
    JsonlWriter writer(file, kCap, 2);
    constexpr int kThreads = 4, kEach = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&writer, t] {
            for (int i = 0; i < kEach; ++i) writer.Append(Record(t * kEach + i));
        });
    for (auto& thread : threads) thread.join();

    EXPECT_FALSE(std::filesystem::exists(writer.Rotated(3)));
    std::vector<nlohmann::ordered_json> kept;
    for (const auto& path : {writer.Rotated(2), writer.Rotated(1), file}) {
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        EXPECT_LE(std::filesystem::file_size(path), kCap) << path;
        for (auto& r : ReadJsonl(path)) kept.push_back(r);  // a split record would not parse
    }
    // A line takes 23 or 24 bytes, so four fit under the cap: the 101 records (the earlier one
    // and 100) fill files of four, the last holding one; the three files keep 4 + 4 + 1.
    ASSERT_EQ(kept.size(), 9u);
    std::set<int> numbers;
    for (auto& r : kept) numbers.insert(r["n"].get<int>());
    EXPECT_EQ(numbers.size(), kept.size()) << "no record twice";
    EXPECT_FALSE(numbers.contains(-1)) << "the earlier run's record rotated out";
}

TEST(JsonlWriter, ARecordLargerThanTheCapStillGoesInAFileOfItsOwn) {
    test::TempDir dir;
    const auto file = dir.Path() / "firebase.jsonl";
    JsonlWriter writer(file, 10, 1);
    writer.Append(Record(1));
    writer.Append(Record(2));
    ASSERT_EQ(ReadJsonl(file).size(), 1u);
    EXPECT_EQ(ReadJsonl(file)[0]["n"], 2);
    EXPECT_EQ(ReadJsonl(writer.Rotated(1))[0]["n"], 1);
}

}  // namespace
}  // namespace lh::sdk::sim
