#include "platform/core/AssetPath.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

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

namespace fs = std::filesystem;

// The canonical form of the last assets folder asked for, with a descriptor open on it: a
// scene names a few hundred assets of one folder, and canonicalising the folder for each of
// them looked at every folder above it again.
struct Root {
    fs::path given;
    fs::path canonical;
    int fd = -1;
};

std::mutex g_rootMutex;
Root g_root;

enum class Fast { kInside, kNotRegular, kUnknown };

// One look from the folder's descriptor: a path that stays beneath it without passing a link
// canonicalises to the folder joined with the path made lexically normal. Anything else (a
// link, a path to nothing yet, a kernel without openat2) is left to the full resolution.
Fast ResolveBeneath(const fs::path& assetsDir, const fs::path& root, const fs::path& rel,
                    fs::path& full) {
    std::lock_guard lock(g_rootMutex);
    if (g_root.fd < 0 || g_root.given != assetsDir || g_root.canonical != root) {
        if (g_root.fd >= 0) ::close(g_root.fd);
        g_root = {assetsDir, root, ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
        if (g_root.fd < 0) return Fast::kUnknown;
    }
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    FileDescriptor file{static_cast<int>(
        ::syscall(SYS_openat2, g_root.fd, rel.c_str(), &how, sizeof how))};
    if (file.fd < 0) return Fast::kUnknown;
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) return Fast::kUnknown;
    full = root / rel.lexically_normal();
    return S_ISREG(info.st_mode) ? Fast::kInside : Fast::kNotRegular;
}

fs::path CanonicalRoot(const fs::path& assetsDir, std::error_code& ec) {
    {
        std::lock_guard lock(g_rootMutex);
        if (g_root.fd >= 0 && g_root.given == assetsDir) return g_root.canonical;
    }
    return fs::weakly_canonical(assetsDir, ec);
}

}  // namespace

std::optional<std::filesystem::path> ResolveAssetPath(const std::filesystem::path& assetsDir,
                                                      const std::string& relative,
                                                      std::string& error) {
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
    fs::path root = CanonicalRoot(assetsDir, ec);
    if (ec) {
        error = "assets folder \"" + assetsDir.string() + "\": " + ec.message();
        return std::nullopt;
    }
    fs::path beneath;
    switch (ResolveBeneath(assetsDir, root, rel, beneath)) {
        case Fast::kInside:
            return beneath;
        case Fast::kNotRegular:
            error = "asset path \"" + relative + "\" is not a regular file";
            return std::nullopt;
        case Fast::kUnknown:
            break;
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
