// The command line: the harness's script runner, the scene checker, and the
// exit codes and messages a parent or a developer meets.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

struct Outcome {
    int code;
    std::string out;  // stdout and stderr together
};

Outcome run(const std::string& args, const std::string& env = "") {
    std::string cmd = env + " " + TH_TINYHANDS + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    int rc = pclose(p);
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, out};
}

std::string writeScript(const std::string& name, const std::string& text) {
    std::string path = ::testing::TempDir() + name;
    std::ofstream(path) << text;
    return path;
}

TEST(Cli, ScriptDumpPrintsTheStateAsOneJsonLine) {
    std::string script = writeScript("dump.txt", "# the menu's first second\nwait 1\ndump\n");
    Outcome r = run("--headless --scene 0 --strict --script " + script);
    ASSERT_EQ(r.code, 0) << r.out;
    auto line = r.out.substr(r.out.find('{'));
    auto j = nlohmann::json::parse(line.substr(0, line.find('\n')));
    EXPECT_EQ(j["scene"], 0);
    EXPECT_NEAR(j["time"].get<double>(), 1.0, 1e-6);
    ASSERT_FALSE(j["objects"].empty());
    for (const char* key : {"name", "tag", "active", "parent", "position", "local", "rotation", "scale", "behaviours"})
        EXPECT_TRUE(j["objects"][0].contains(key)) << key;
    EXPECT_TRUE(j["calls"].is_array());
    EXPECT_TRUE(j["log"].is_array());
}

TEST(Cli, ErrorsAreOneClearMessageWithADocumentedCode) {
    std::string bad = writeScript("bad.txt", "wait 1\nfly away\n");
    struct Case {
        const char* what;
        std::string args;
        int code;
        const char* says;
    } cases[] = {
        {"unknown option", "--flying", 2, "unknown option --flying"},
        {"bad value", "--headless --scene x", 2, "--scene needs a build index"},
        {"script without headless", "--script x.txt", 2, "--script runs headless: add --headless"},
        {"scene index with no scene", "--headless --scene 9", 4, "no scene at build index 9"},
        {"missing script", "--headless --script /nonexistent/s.txt", 2, "cannot read script"},
        {"bad script line", "--headless --script " + bad, 1, "line 2: unknown command 'fly'"},
    };
    for (auto& c : cases) {
        Outcome r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.what << ": " << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.what << ": " << r.out;
    }
}

#ifdef TH_HAVE_SDL
// A folder that is the real assets but for what a case takes away.
std::string assetsWithout(const std::string& missing) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(::testing::TempDir()) / ("th-assets-no-" + missing);
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (auto& e : fs::directory_iterator(TH_ASSETS))
        if (e.path().filename() != missing) fs::create_directory_symlink(e.path(), dir / e.path().filename());
    return dir.string();
}

TEST(Cli, ABadEnvironmentIsOneClearMessageWithADocumentedCode) {
    namespace fs = std::filesystem;
    fs::path corrupt = fs::path(::testing::TempDir()) / "th-corrupt-atlas";
    fs::create_directories(corrupt);
    std::ofstream(corrupt / "index.json") << "{\"pages\": [";
    std::string shot = " --headless --scene 0 --screenshot " + ::testing::TempDir() + " --at 0.1";
    struct Case {
        const char* what;
        std::string env, args;
        int code;
        const char* says;
    } cases[] = {
        {"no display", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "--frames 1", 3, "no display"},
        {"missing atlas", "", shot + " --atlas /nonexistent", 5, "no cooked atlas"},
        {"corrupt atlas", "", shot + " --atlas " + corrupt.string(), 5, "index.json"},
        {"missing font", "", shot + " --assets " + assetsWithout("fonts"), 5, "missing font"},
    };
    for (auto& c : cases) {
        Outcome r = run(c.args, c.env);
        EXPECT_EQ(r.code, c.code) << c.what << ": " << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.what << ": " << r.out;
        EXPECT_LE(std::count(r.out.begin(), r.out.end(), '\n'), 1) << c.what << ": " << r.out;
    }
}

TEST(Cli, NoAudioDeviceMeansSilenceAndOneWarning) {
    // Machines like these have no sound card; under Xvfb the window runs and says so once.
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator("/dev/snd", ec))
        if (e.path().filename().string().rfind("pcm", 0) == 0) GTEST_SKIP() << "this machine has a sound card";
    Outcome r = run("--frames 90 --uncapped", "env -u SDL_AUDIODRIVER xvfb-run -a -s '-screen 0 640x360x24'");
    EXPECT_EQ(r.code, 0) << r.out;
    size_t first = r.out.find("no audio device");
    ASSERT_NE(first, std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("no audio device", first + 1), std::string::npos) << r.out;
}
#endif

TEST(Cli, ShippedScenesPassTheChecker) {
    Outcome r = run("--check-scenes");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("ok "), std::string::npos);
}

}  // namespace
