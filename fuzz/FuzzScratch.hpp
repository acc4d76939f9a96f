#pragma once
// What every harness shares: one scratch folder per fuzzing process, the only place a harness
// writes, removed when the process exits; and a quiet log, so millions of rejected inputs do not
// flood the terminal (the lines are still formatted, so the log's code is fuzzed too).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace lh::fuzz {

/// The process's scratch folder (made under $TMPDIR or /tmp on first use).
const std::filesystem::path& ScratchDir();

/// Writes `size` bytes to `relativePath` inside the scratch folder, making its folders; returns
/// the full path.
std::filesystem::path WriteScratch(std::string_view relativePath, const std::uint8_t* data,
                                   std::size_t size);

/// Copies the source tree's assets folder to "assets" in the scratch folder (once) and returns
/// the copy, so inputs can name the real tilesets, clips and art while the fuzzer writes beside
/// them and never into the tree.
const std::filesystem::path& ScratchAssets();

/// Turns the log's console output off. Call once from LLVMFuzzerInitialize.
void QuietLog();

}  // namespace lh::fuzz
