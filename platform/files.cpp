#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace th {

namespace {

struct Kind {
    FileKind kind;
    const char* name;
    size_t limit;
};

constexpr size_t kKiB = 1024, kMiB = 1024 * kKiB;

// Each far above the largest the game ships (a scene is about 20 KiB, a page
// under 1 MiB, a font under 1 MiB): room to grow, never a surprise.
constexpr Kind kKinds[] = {
    {FileKind::Script, "a script", 1 * kMiB},
    {FileKind::Scene, "a scene file", 1 * kMiB},
    {FileKind::SceneIndex, "the build index", 64 * kKiB},
    {FileKind::Recipe, "a sound recipe", 64 * kKiB},
    {FileKind::AtlasIndex, "the atlas index", 4 * kMiB},
    {FileKind::AtlasPage, "an atlas page", 32 * kMiB},
    {FileKind::Font, "a font", 32 * kMiB},
    {FileKind::Strings, "a string table", 1 * kMiB},
    {FileKind::Kept, "the remembered settings", 64 * kKiB},
};

const Kind& kindOf(FileKind k) {
    for (auto& d : kKinds)
        if (d.kind == k) return d;
    return kKinds[0];
}

std::string sized(size_t bytes) {
    return bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB" : std::to_string(bytes / kKiB) + " KiB";
}

std::string tooLarge(const Kind& k) { return "is larger than " + sized(k.limit) + ", the most " + k.name + " may be"; }

// What is wrong with an open file's kind or size; empty when nothing is.
std::string statFault(const struct stat& st, const Kind& k) {
    if (S_ISDIR(st.st_mode)) return "is a folder";
    if (!S_ISREG(st.st_mode)) return "is not a regular file";
    if (st.st_size < 0 || size_t(st.st_size) > k.limit) return tooLarge(k);
    return {};
}

}  // namespace

size_t fileLimit(FileKind kind) { return kindOf(kind).limit; }

std::string fileFault(const std::string& path, FileKind kind) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "cannot be opened";
    return statFault(st, kindOf(kind));
}

std::optional<std::string> readFile(const std::string& path, FileKind kind, std::string* why) {
    const Kind& k = kindOf(kind);
    auto failed = [&](std::string reason) -> std::optional<std::string> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    // Non-blocking, so that opening a FIFO does not wait for a writer; the
    // kind is then checked on what was opened, not on the path.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return failed("cannot be opened");
    struct stat st {};
    std::string fault = ::fstat(fd, &st) != 0 ? "cannot be read" : statFault(st, k);
    if (!fault.empty()) {
        ::close(fd);
        return failed(fault);
    }
    std::string out;
    out.reserve(size_t(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return failed("cannot be read");
        }
        if (n == 0) break;
        out.append(buf, size_t(n));
        if (out.size() > k.limit) {  // it grew while being read
            ::close(fd);
            return failed(tooLarge(k));
        }
    }
    ::close(fd);
    return out;
}

bool fileReadable(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

}  // namespace th
