// The game opens no connection of its own and writes one file only: a
// headless autoplay run through the chain leaves HOME and the XDG folders
// empty, and under strace opens no file for writing and no socket. The window,
// under a private X server, writes only the remembered settings (through a
// temporary beside them), starts no process, connects only to the display and
// the sound server, and shares no memory with other users; with --no-remember
// it writes nothing at all.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#ifdef TH_HAVE_SDL
#include "support/xvfb.h"
#endif

namespace fs = std::filesystem;

namespace {

// One name per run: other checkouts may run these tests at the same time.
fs::path runPath(const std::string& name) {
    return fs::path(::testing::TempDir()) / (name + "-" + std::to_string(getpid()));
}

// HOME and the XDG folders, empty, for one run; `vars` sets them.
struct PrivateHome {
    explicit PrivateHome(const std::string& name) : dir(runPath(name)) {
        fs::remove_all(dir);
        for (const char* d : {"", "config", "data", "cache", "state", "runtime"}) fs::create_directories(dir / d);
        // LeakSanitizer cannot run under ptrace; the sanitizer build checks leaks elsewhere.
        vars = "ASAN_OPTIONS=detect_leaks=0 HOME=" + dir.string() + " XDG_CONFIG_HOME=" + (dir / "config").string() +
              " XDG_DATA_HOME=" + (dir / "data").string() + " XDG_CACHE_HOME=" + (dir / "cache").string() +
              " XDG_STATE_HOME=" + (dir / "state").string() + " XDG_RUNTIME_DIR=" + (dir / "runtime").string();
    }
    ~PrivateHome() { fs::remove_all(dir); }
    // Nothing in them but folders, and the one file that may be kept.
    void expectEmpty(const fs::path& kept = {}) const {
        for (auto& entry : fs::recursive_directory_iterator(dir))
            EXPECT_TRUE(entry.is_directory() || entry.path() == kept) << "written: " << entry.path();
    }
    fs::path keptFile() const { return dir / "config" / "tinyhands.json"; }
    fs::path dir;
    std::string vars;
};

// Runs the game under strace; the trace's lines.
std::vector<std::string> traced(const std::string& env, const std::string& calls, const std::string& args,
                                const std::string& name) {
    fs::path trace = runPath(name);
    std::string cmd = env + " strace -f -qq -e trace=" + calls + " -o " + trace.string() + " " + TH_TINYHANDS + " " +
                      args + " >/dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << cmd;
    std::vector<std::string> lines;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    fs::remove(trace);
    return lines;
}

const std::regex kWriteOpen(R"re((open|openat|creat)\((AT_FDCWD, )?"([^"]*)".*(O_WRONLY|O_RDWR|O_CREAT))re");

}  // namespace

TEST(Privacy, AWholeRunWritesNothingAndOpensNoSocket) {
    PrivateHome home("th-privacy-home");
    auto lines = traced("env " + home.vars, "open,openat,creat,socket,connect", "--headless --strict --autoplay --seconds 3600",
                        "th-privacy.strace");
    int opens = 0;
    const std::regex net(R"(^\d+\s+(socket|connect)\()");
    for (auto& line : lines) {
        opens += line.find("open") != std::string::npos;
        EXPECT_FALSE(std::regex_search(line, kWriteOpen)) << line;
        EXPECT_FALSE(std::regex_search(line, net)) << line;
    }
    EXPECT_GT(opens, 10) << "strace saw the run";  // it read its scenes and recipes
    home.expectEmpty();
}

#ifdef TH_HAVE_SDL
TEST(Privacy, TheWindowStartsNothingWritesOnlyItsSettingsAndSharesNoMemory) {
    Xvfb x;
    if (!x.ok()) GTEST_SKIP() << "no Xvfb (scripts/setup installs it)";
    PrivateHome home("th-privacy-window-home");
    // No session bus named: the case in which a library would start one.
    std::string env = "env -u DBUS_SESSION_BUS_ADDRESS -u SDL_AUDIODRIVER -u SDL_VIDEODRIVER " + home.vars;
    auto lines = traced(env,
                        "open,openat,creat,rename,renameat,renameat2,unlink,unlinkat,mkdir,mkdirat,link,linkat,"
                        "symlink,symlinkat,execve,fork,vfork,clone,clone3,socket,connect,shmget",
                        "--autoplay --frames 240", "th-privacy-window.strace");
    int execs = 0, displays = 0, segments = 0;
    std::smatch m;
    const std::regex changes(R"(^\d+\s+(rename|renameat2?|unlink|unlinkat|mkdir|mkdirat|link|linkat|symlink|symlinkat)\()");
    const std::regex process(R"(^\d+\s+(fork|vfork)\(|^\d+\s+clone3?\()");
    const std::regex socket(R"(^\d+\s+socket\((\w+),)");
    const std::regex connect(R"re(^\d+\s+connect\(.*sun_path=@?"([^"]*)")re");
    const std::regex shm(R"(^\d+\s+shmget\(.*IPC_CREAT\|0([0-7]+)\))");
    // The display's socket, and the sound server's where there is one.
    const std::regex allowedPeer(R"(^/tmp/\.X11-unix/X\d+$|/pulse/native$|/pipewire-0$)");
    const std::string kept = home.keptFile().string(), temp = kept + ".new";
    int keptWrites = 0;
    for (auto& line : lines) {
        if (std::regex_search(line, m, kWriteOpen)) {
            bool own = m[3].str() == temp;
            keptWrites += own;
            EXPECT_TRUE(own || m[3].str().rfind("/dev/", 0) == 0) << "a file written: " << line;
        }
        // The one change: the remembered settings' temporary put in their place.
        bool keptRename = line.find("rename") != std::string::npos && line.find("\"" + temp + "\"") != std::string::npos &&
                          line.find("\"" + kept + "\"") != std::string::npos;
        EXPECT_TRUE(keptRename || !std::regex_search(line, changes)) << "a file created or removed: " << line;
        if (line.find("execve(") != std::string::npos) ++execs;
        if (std::regex_search(line, process)) {
            EXPECT_NE(line.find("CLONE_THREAD"), std::string::npos) << "a process: " << line;
        }
        if (std::regex_search(line, m, socket)) {
            EXPECT_EQ(m[1].str(), "AF_UNIX") << line;
        }
        if (line.find("connect(") != std::string::npos) {
            bool local = std::regex_search(line, m, connect);
            EXPECT_TRUE(local && std::regex_search(m[1].str(), allowedPeer)) << "a connection: " << line;
            displays += local && m[1].str().find("X11-unix") != std::string::npos;
        }
        if (std::regex_search(line, m, shm)) {
            ++segments;
            EXPECT_EQ(std::stoi(m[1].str(), nullptr, 8) & 077, 0) << "shared with other users: " << line;
        }
    }
    EXPECT_EQ(execs, 1) << "the game's own start, and no other program";
    EXPECT_GT(displays, 0) << "strace saw the window";
    EXPECT_GT(segments, 0) << "the frame buffer went through shared memory";
    EXPECT_GT(keptWrites, 0) << "the settings were remembered";
    home.expectEmpty(home.keptFile());

    // Asked to keep nothing, it writes nothing.
    PrivateHome none("th-privacy-window-none");
    std::string cmd = env + " " + none.vars + " " + TH_TINYHANDS + " --no-remember --frames 60 >/dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << cmd;
    none.expectEmpty();
}
#endif
