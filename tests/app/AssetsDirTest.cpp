/*
 * Checks which assets folder FindAssetsDir picks when it is given nothing but the path of the
 * program. A table of cases builds real folder trees under the temporary directory, one per case,
 * then asks for the folder and compares the path that comes back. The program file itself is not
 * created, only the folder it would sit in.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Game.hpp"

namespace lh {
namespace {

namespace fs = std::filesystem;

// A throw-away tree of folders, each an assets folder when it has scenes/build.json.
struct Tree {
    // The process id keeps test programs that run side by side apart. The cases within one program
    // share this path, so one Tree must be destroyed before the next is built.
    fs::path root = fs::temp_directory_path() / ("ledgehop-assets-" + std::to_string(::getpid()));
    Tree() {
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~Tree() {
        // With an error code, remove_all reports a filesystem error instead of throwing; an
        // exception leaving a destructor would end the test program.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void Assets(const std::string& dir) const {
        fs::create_directories(root / dir / "scenes");
        std::ofstream(root / dir / "scenes" / "build.json") << R"({"scenes": []})";
    }
};

TEST(AssetsDir, TheProgramFindsItsAssetsInTheBuildTreeTheSourceTreeAndTheInstalledLayout) {
    struct Case {
        const char* what;
        const char* program;
        std::vector<std::string> assets;  // folders that hold an assets tree
        std::vector<std::string> empty;   // folders named assets without one
        const char* expected;             // empty: the source tree's
    };
    const Case cases[] = {
        {"beside the program", "build/ledgehop", {"build/assets", "assets"}, {}, "build/assets"},
        {"a build folder in the source tree", "build/ledgehop", {"assets"}, {}, "assets"},
        {"installed under a prefix",
         "prefix/bin/ledgehop",
         {"prefix/share/ledgehop/assets"},
         {"prefix/bin/assets"},
         "prefix/share/ledgehop/assets"},
        {"nothing near the program", "elsewhere/bin/ledgehop", {}, {"elsewhere/assets"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree tree;
        fs::create_directories((tree.root / c.program).parent_path());
        for (const std::string& dir : c.assets) tree.Assets(dir);
        // These folders lack scenes/build.json and must be passed over: in the installed case
        // prefix/bin/assets lies beside the program, yet prefix/share/ledgehop/assets is expected.
        for (const std::string& dir : c.empty) fs::create_directories(tree.root / dir);
        const fs::path found = FindAssetsDir(tree.root / c.program);
        if (*c.expected)
            EXPECT_EQ(found, (tree.root / c.expected).lexically_normal());
        else
            EXPECT_EQ(found, fs::path(LEDGEHOP_SOURCE_DIR) / "assets");
    }
}

}  // namespace
}  // namespace lh
