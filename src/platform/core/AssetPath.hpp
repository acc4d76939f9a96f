#pragma once
// Paths named by data files, kept inside the assets folder.

#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

namespace lh {

/// The file `relative` names inside `assetsDir`, or empty (with `error` set) when it is
/// absolute, empty, leaves the folder (through ".." or a link), or names something other than
/// a regular file (a folder, a FIFO, a device). A path to nothing yet is allowed: reading it
/// fails later.
std::optional<std::filesystem::path> ResolveAssetPath(const std::filesystem::path& assetsDir,
                                                      const std::string& relative,
                                                      std::string& error);

/// Reads a whole text file, or its first `maxBytes`; empty with `error` set when it cannot be
/// read or is not a regular file. Never waits: a FIFO is refused, not opened for a writer.
std::optional<std::string> ReadTextFile(const std::filesystem::path& file, std::string& error,
                                        std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

}  // namespace lh
