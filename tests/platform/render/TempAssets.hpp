#pragma once
// A throwaway assets folder for one test, with writers for the files the presentation model
// reads (JSON, PNG headers, SVG); removed when the test ends.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace lh {

class TempAssets {
public:
    TempAssets()
        : m_root(std::filesystem::temp_directory_path() /
                 ("ledgehop_pres_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root);
    }
    ~TempAssets() {
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    const std::filesystem::path& root() const { return m_root; }

    /// Writes `text` at `relative`, making folders on the way; returns the full path.
    std::filesystem::path Write(const std::string& relative, const std::string& text) const {
        std::filesystem::path file = m_root / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        return file;
    }

    /// Writes the signature and IHDR chunk of a PNG of the given size (all a size reader needs).
    std::filesystem::path WritePng(const std::string& relative, std::uint32_t width,
                                   std::uint32_t height) const {
        std::string bytes = "\x89PNG\r\n\x1a\n";
        auto be32 = [&](std::uint32_t v) {
            for (int shift = 24; shift >= 0; shift -= 8)
                bytes += static_cast<char>((v >> shift) & 0xff);
        };
        be32(13);
        bytes += "IHDR";
        be32(width);
        be32(height);
        bytes += std::string("\x08\x06\x00\x00\x00", 5);
        return Write(relative, bytes);
    }

private:
    std::filesystem::path m_root;
};

}  // namespace lh
