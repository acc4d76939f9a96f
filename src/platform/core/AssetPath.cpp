#include "platform/core/AssetPath.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace lh {

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;  // bytes per read call

// Closes a file descriptor when it goes out of scope.
struct FileDescriptor {
    int fd;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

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
    // Reading a FIFO waits for a writer, a device may never end: only plain files are assets.
    fs::file_status status = fs::status(full, ec);
    if (!ec && status.type() != fs::file_type::regular) {
        error = "asset path \"" + relative + "\" is not a regular file";
        return std::nullopt;
    }
    return full;
}

std::optional<std::string> ReadTextFile(const std::filesystem::path& file, std::string& error,
                                        std::size_t maxBytes) {
    // Opened without blocking, so a FIFO put in the file's place is refused at once instead
    // of waiting for a writer; fstat then judges what was opened, not what the name meant.
    FileDescriptor in{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (in.fd < 0) {
        error = "cannot open \"" + file.string() + "\": " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(in.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "\"" + file.string() + "\" is not a regular file";
        return std::nullopt;
    }
    std::string text;
    text.reserve(std::min<std::size_t>(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)),
                                       maxBytes));
    char buffer[kReadChunk];
    while (text.size() < maxBytes) {
        ssize_t got = ::read(in.fd, buffer, std::min(sizeof buffer, maxBytes - text.size()));
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            error = "cannot read \"" + file.string() + "\": " + std::strerror(errno);
            return std::nullopt;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

}  // namespace lh
