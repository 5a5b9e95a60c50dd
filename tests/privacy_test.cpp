// The game writes nothing and opens no connection of its own: a headless
// autoplay run through the chain leaves HOME and the XDG folders empty, and
// under strace opens no file for writing and no socket.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace fs = std::filesystem;

TEST(Privacy, AWholeRunWritesNothingAndOpensNoSocket) {
    // One folder per run: other checkouts may run this test at the same time.
    std::string run = std::to_string(getpid());
    fs::path home = fs::path(::testing::TempDir()) / ("th-privacy-home-" + run);
    fs::remove_all(home);
    for (const char* d : {"", "config", "data", "cache", "state", "runtime"}) fs::create_directories(home / d);
    fs::path trace = fs::path(::testing::TempDir()) / ("th-privacy-" + run + ".strace");
    // LeakSanitizer cannot run under ptrace; the sanitizer build checks leaks elsewhere.
    std::string env = "env ASAN_OPTIONS=detect_leaks=0 HOME=" + home.string() + " XDG_CONFIG_HOME=" + (home / "config").string() +
                      " XDG_DATA_HOME=" + (home / "data").string() + " XDG_CACHE_HOME=" + (home / "cache").string() +
                      " XDG_STATE_HOME=" + (home / "state").string() + " XDG_RUNTIME_DIR=" + (home / "runtime").string();
    std::string cmd = env + " strace -f -qq -e trace=open,openat,creat,socket,connect -o " + trace.string() + " " +
                      TH_TINYHANDS + " --headless --strict --autoplay --seconds 3600 >/dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    ASSERT_EQ(WEXITSTATUS(rc), 0) << cmd;

    std::ifstream in(trace);
    std::string line;
    int opens = 0;
    const std::regex writeOpen(R"((open|openat|creat)\(.*(O_WRONLY|O_RDWR|O_CREAT))");
    const std::regex net(R"(^\d+\s+(socket|connect)\()");
    while (std::getline(in, line)) {
        opens += line.find("open") != std::string::npos;
        EXPECT_FALSE(std::regex_search(line, writeOpen)) << line;
        EXPECT_FALSE(std::regex_search(line, net)) << line;
    }
    EXPECT_GT(opens, 10) << "strace saw the run";  // it read its scenes and recipes
    for (auto& entry : fs::recursive_directory_iterator(home))
        EXPECT_TRUE(entry.is_directory()) << "written: " << entry.path();
    fs::remove_all(home);
    fs::remove(trace);
}
