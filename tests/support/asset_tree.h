#pragma once
// A folder of links to another's files (the game's assets, the atlas) in which
// one file is something else: a broken table, a FIFO, a file too large.
#include <filesystem>
#include <string>

namespace support {

// Makes `dir` afresh as links to `from`'s files, but `rel` ("sounds/click.json",
// one folder deep at most) links to `target` instead.
inline std::string treeWith(const std::filesystem::path& dir, const std::string& from, const std::string& rel,
                            const std::string& target) {
    namespace fs = std::filesystem;
    fs::path r(rel);
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path sub = r.has_parent_path() ? *r.begin() : fs::path();
    for (auto& e : fs::directory_iterator(from)) {
        if (e.path().filename() == r) continue;
        if (!sub.empty() && e.path().filename() == sub) {
            fs::create_directories(dir / sub);
            for (auto& f : fs::directory_iterator(e.path()))
                if (f.path().filename() != r.filename()) fs::create_symlink(f.path(), dir / sub / f.path().filename());
        } else {
            fs::create_symlink(e.path(), dir / e.path().filename());
        }
    }
    fs::create_symlink(target, dir / r);
    return dir.string();
}

}  // namespace support
