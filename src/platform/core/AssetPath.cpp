#include "platform/core/AssetPath.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace lh {

std::optional<std::filesystem::path> ResolveAssetPath(const std::filesystem::path& assetsDir,
                                                      const std::string& relative,
                                                      std::string& error) {
    namespace fs = std::filesystem;
    if (relative.empty()) {
        error = "empty asset path";
        return std::nullopt;
    }
    // An empty folder would canonicalise to an empty root that every path "starts with".
    if (assetsDir.empty()) {
        error = "asset path \"" + relative + "\": no assets folder is set";
        return std::nullopt;
    }
    fs::path rel(relative);
    if (rel.is_absolute() || rel.has_root_name()) {
        error = "asset path \"" + relative + "\" must be relative to the assets folder";
        return std::nullopt;
    }
    std::error_code ec;
    fs::path root = fs::weakly_canonical(assetsDir, ec);
    if (ec) {
        error = "assets folder \"" + assetsDir.string() + "\": " + ec.message();
        return std::nullopt;
    }
    // Canonical form resolves ".." and links, so what is left must still start with the root.
    fs::path full = fs::weakly_canonical(root / rel, ec);
    if (ec) {
        error = "asset path \"" + relative + "\": " + ec.message();
        return std::nullopt;
    }
    auto [r, f] = std::mismatch(root.begin(), root.end(), full.begin(), full.end());
    if (r != root.end()) {
        error = "asset path \"" + relative + "\" leaves the assets folder";
        return std::nullopt;
    }
    return full;
}

std::optional<std::string> ReadTextFile(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open \"" + file.string() + "\": " + std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace lh
