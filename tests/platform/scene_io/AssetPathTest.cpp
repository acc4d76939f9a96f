#include "platform/core/AssetPath.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>

#include "platform/scene_io/ScratchDir.hpp"

namespace lh {
namespace {

namespace fs = std::filesystem;

TEST(AssetPathTest, PathsStayInsideTheAssetsFolder) {
    ScratchDir dir;
    dir.Write("assets/scenes/a.json", "{}");
    dir.Write("outside/secret.json", "{}");
    dir.Write("assets2/x.json", "{}");  // shares the folder's name as a prefix
    fs::create_directory_symlink(dir.path() / "outside", dir.path() / "assets/link");
    fs::create_directory_symlink("scenes", dir.path() / "assets/inner");
    ASSERT_EQ(::mkfifo((dir.path() / "assets/pipe.json").c_str(), 0600), 0);
    const fs::path assets = dir.path() / "assets";
    const fs::path root = fs::canonical(assets);

    struct Case {
        std::string relative;
        const char* inside;  // the file it names below the folder, or null when refused
    };
    const std::vector<Case> cases = {
        {"scenes/a.json", "scenes/a.json"},
        {"scenes/../scenes/./a.json", "scenes/a.json"},
        {"scenes/new.json", "scenes/new.json"},  // not there yet: reading it fails later
        {"inner/a.json", "scenes/a.json"},       // a link that stays inside: its target
        {"", nullptr},
        {"../outside/secret.json", nullptr},
        {"scenes/../../outside/secret.json", nullptr},
        {"../assets2/x.json", nullptr},
        {"link/secret.json", nullptr},  // a link out of the folder
        {"/etc/hostname", nullptr},
        {(assets / "scenes/a.json").string(), nullptr},  // absolute, even when inside
        {"pipe.json", nullptr},  // reading a FIFO would wait for a writer
        {"scenes", nullptr},     // a folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.relative + "\"");
        std::string error;
        auto resolved = ResolveAssetPath(assets, c.relative, error);
        if (c.inside) {
            ASSERT_TRUE(resolved.has_value()) << error;
            EXPECT_EQ(*resolved, root / c.inside);
        } else {
            EXPECT_FALSE(resolved.has_value());
            EXPECT_THAT(error, ::testing::HasSubstr(c.relative.empty() ? "empty"
                                                                       : "\"" + c.relative + "\""));
        }
    }
}

TEST(AssetPathTest, ReadingRefusesWhatIsNoRegularFileWithoutWaiting) {
    ScratchDir dir;
    dir.Write("a.json", "{\"text\": 1}");
    ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0600), 0);
    std::string error;
    EXPECT_EQ(ReadTextFile(dir.path() / "a.json", error), "{\"text\": 1}");
    EXPECT_EQ(ReadTextFile(dir.path() / "a.json", error, 3), "{\"t");
    for (const char* name : {"pipe", "."}) {
        error.clear();
        EXPECT_FALSE(ReadTextFile(dir.path() / name, error).has_value()) << name;
        EXPECT_THAT(error, ::testing::HasSubstr("not a regular file"));
    }
}

TEST(AssetPathTest, NoAssetsFolderRefusesEveryPath) {
    // An empty folder must not fall back to "anything the process can reach".
    for (const char* relative : {"scenes/a.json", "../x.json"}) {
        std::string error;
        EXPECT_FALSE(ResolveAssetPath({}, relative, error).has_value()) << relative;
        EXPECT_THAT(error, ::testing::HasSubstr(relative));
    }
}

}  // namespace
}  // namespace lh
