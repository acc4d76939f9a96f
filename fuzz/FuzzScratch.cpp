/*
 * Gives the harnesses one folder per process to write in. Both the folder and the copied assets
 * live in function-local statics, so each is made on first use and reused for every later input.
 */
#include "FuzzScratch.hpp"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include <unistd.h>

#include "platform/core/Log.hpp"

namespace lh::fuzz {

namespace fs = std::filesystem;

namespace {

void RemoveScratch() {
    std::error_code ignored;
    fs::remove_all(ScratchDir(), ignored);
}

}  // namespace

const fs::path& ScratchDir() {
    static const fs::path dir = [] {
        const char* base = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset, since it would otherwise put the folder at the root.
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/ledgehop-fuzz-XXXXXX";
        // mkdtemp replaces the X's in place, so afterwards pattern holds the real folder name.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make " + pattern);
        std::atexit(RemoveScratch);
        return fs::path(pattern);
    }();
    return dir;
}

fs::path WriteScratch(std::string_view relativePath, const std::uint8_t* data, std::size_t size) {
    // The path must be relative: joining an absolute one would drop the scratch folder.
    fs::path file = ScratchDir() / relativePath;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) throw std::runtime_error("cannot write " + file.string());
    return file;
}

const fs::path& ScratchAssets() {
    static const fs::path dir = [] {
        fs::path to = ScratchDir() / "assets";
        fs::copy(fs::path(LEDGEHOP_SOURCE_DIR) / "assets", to, fs::copy_options::recursive);
        return to;
    }();
    return dir;
}

void QuietLog() { Log::SetConsole(false); }

}  // namespace lh::fuzz
