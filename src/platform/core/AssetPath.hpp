#pragma once
// Paths named by data files, kept inside the assets folder.

#include <filesystem>
#include <optional>
#include <string>

namespace lh {

/// The file `relative` names inside `assetsDir`, or empty (with `error` set) when it is
/// absolute, empty, or leaves the folder (through ".." or a link).
std::optional<std::filesystem::path> ResolveAssetPath(const std::filesystem::path& assetsDir,
                                                      const std::string& relative,
                                                      std::string& error);

/// Reads a whole text file; empty with `error` set when it cannot be read.
std::optional<std::string> ReadTextFile(const std::filesystem::path& file, std::string& error);

}  // namespace lh
