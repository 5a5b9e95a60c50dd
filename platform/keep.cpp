/*
 * Keeps one small text in a file and gives it back, replaces it or deletes it. keptFilePath picks
 * the path from the environment and fileKeep wraps it in a FileKeep, which holds nothing but that
 * path, so each read goes to the disk. A write fills a temporary beside the file, flushes and
 * closes it, and only then renames it over the old text, so a failure before the rename leaves the
 * old text as it was.
 */
#include "keep.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "files.h"

namespace th {

std::string Keep::today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return {};
    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", &local);
    return day;
}

std::string keptFilePath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // An unset, empty or relative value is passed over, so the path never depends on the working
    // directory.
    if (config && config[0] == '/') return std::string(config) + "/tinyhands.json";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config/tinyhands.json";
    return {};
}

namespace {

class FileKeep : public Keep {
public:
    explicit FileKeep(std::string path) : path_(std::move(path)) {}

    std::optional<std::string> read(std::string* why) override {
        if (fileFault(path_, FileKind::Kept) == "cannot be opened") return std::nullopt;  // none kept yet
        std::string fault;
        auto text = readFile(path_, FileKind::Kept, &fault);
        if (!text && why) *why = path_ + " " + fault;
        return text;
    }

    bool write(const std::string& text) override {
        std::string temp = path_ + ".new";
        // Only this user may read it; an existing temporary (a crash's) is replaced.
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return false;
        size_t done = 0;
        while (done < text.size()) {
            // One call may take fewer bytes than asked, so the loop goes on from `done`.
            ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += size_t(n);
        }
        bool ok = done == text.size() && ::fsync(fd) == 0;
        // close stands first so that the descriptor is released even after a failed write; its own
        // failure also prevents the rename.
        ok = ::close(fd) == 0 && ok;
        if (ok && std::rename(temp.c_str(), path_.c_str()) == 0) return true;
        ::unlink(temp.c_str());
        return false;
    }

    void forget() override { ::unlink(path_.c_str()); }

private:
    std::string path_;
};

}  // namespace

std::unique_ptr<Keep> fileKeep(std::string path) { return std::make_unique<FileKeep>(std::move(path)); }

}  // namespace th
