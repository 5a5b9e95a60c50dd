// The command line: the harness's script runner, the scene checker, and the
// exit codes and messages a parent or a developer meets.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/asset_tree.h"
#include "support/xvfb.h"

#ifdef TH_HAVE_SDL
#include "platform/sdl/atlas.h"
#include "support/run_game.h"
#endif

namespace {


// One name per run: other checkouts may run these tests at the same time.
std::filesystem::path runPath(const std::string& name) {
    return std::filesystem::path(::testing::TempDir()) / (name + "-" + std::to_string(getpid()));
}

// The assets (or the atlas) in which `rel` is `target`, in a folder of this run's.
std::string treeWith(const std::string& name, const std::string& from, const std::string& rel, const std::string& target) {
    return support::treeWith(runPath("th-tree-" + name), from, rel, target);
}

// Removes the folders a test made when it ends.
struct Scratch {
    std::vector<std::string> paths;
    std::string operator()(std::string path) {
        paths.push_back(path);
        return path;
    }
    ~Scratch() {
        for (auto& p : paths) std::filesystem::remove_all(p);
    }
};


TEST(Cli, ScriptDumpPrintsTheStateAsOneJsonLine) {
    std::string script = runFile("dump.txt", "# the menu's first second\nwait 1\ndump\n");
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

// A tree that is the real assets but for a broken build table.
std::string assetsWithIndex(const std::string& name, const std::string& indexText) {
    namespace fs = std::filesystem;
    fs::path dir = runPath("th-assets-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    for (auto& e : fs::directory_iterator(TH_ASSETS))
        if (e.path().filename() != "scenes") fs::create_directory_symlink(e.path(), dir / e.path().filename());
    for (auto& e : fs::directory_iterator(fs::path(TH_ASSETS) / "scenes"))
        if (e.path().filename() != "index.json") fs::create_symlink(e.path(), dir / "scenes" / e.path().filename());
    std::ofstream(dir / "scenes" / "index.json") << indexText;
    return dir.string();
}

TEST(Cli, ErrorsAreOneClearMessageWithADocumentedCode) {
    std::string bad = runFile("bad.txt", "wait 1\nfly away\n");
    std::string tooSoon = runFile("too-soon.txt", "autoplay 7 2\n");
    Scratch scratch;
    std::string badIndex = scratch(assetsWithIndex("bad-index", "{\"scenes\": ["));
    std::string farIndex = "{\"scenes\": [\"menu.json\"";
    for (int i = 1; i < 70; ++i) farIndex += ", null";
    std::string far = scratch(assetsWithIndex("far-index", farIndex + ", \"broken.json\"]}"));
    std::ofstream(far + "/scenes/broken.json") << "{}";
    std::string badTable = scratch(runPath("th-de.json").string());
    std::ofstream(badTable) << R"({"title": 3})";
    std::string brokenTable = scratch(treeWith("broken-table", TH_ASSETS, "strings/de.json", badTable));
    struct Case {
        const char* what;
        std::string args;
        int code;
        const char* says;
        int lines = 1;
    } cases[] = {
        {"unknown option", "--flying", 2, "unknown option --flying"},
        {"bad value", "--headless --scene x", 2, "--scene needs a build index"},
        {"script without headless", "--script x.txt", 2, "--script runs headless: add --headless"},
        {"scene index with no scene", "--headless --scene 9", 4, "no scene at build index 9"},
        {"no scene, in the window", "--scene 9", 4, "no scene at build index 9"},
        {"missing script", "--headless --script /nonexistent/s.txt", 2, "cannot read script"},
        {"script is a folder", "--headless --script " + ::testing::TempDir(), 2, "it is a folder"},
        {"bad script line", "--headless --script " + bad, 1, "line 2: unknown command 'fly'"},
        {"autoplay out of time", "--headless --script " + tooSoon, 1, "line 1: autoplay did not reach scene 7 within 2 s"},
        // Every number whole, finite and in range.
        {"infinite time", "--headless --at inf", 2, "--at needs game times"},
        {"time past any session", "--headless --at 1e300", 2, "--at needs game times"},
        {"not a time", "--headless --at nan", 2, "--at needs game times"},
        {"negative time", "--headless --at 1,-2", 2, "--at needs game times"},
        {"empty time", "--headless --at 1,,2", 2, "--at needs game times"},
        {"not a duration", "--headless --seconds nan", 2, "--seconds needs a number"},
        {"duration with a tail", "--headless --seconds 3s", 2, "--seconds needs a number"},
        {"size with a tail", "--window 1280x720abc", 2, "--window needs a size"},
        {"size without height", "--window 1280x", 2, "--window needs a size"},
        {"fractional frames", "--frames 1.5", 2, "--frames needs a frame count"},
        {"seed in exponent form", "--seed 1e3", 2, "--seed needs a whole number"},
        {"index past the table's limit", "--headless --scene 1001", 2, "--scene needs a build index"},
        {"missing value", "--headless --scene", 2, "--scene needs a build index"},
        // An empty value is no value, and every option reads numbers alike.
        {"empty script", "--headless --script ''", 2, "--script needs a file"},
        {"empty screenshot folder", "--headless --screenshot '' --at 1", 2, "--screenshot needs a folder"},
        {"empty clip name", "--render-sound '' x.wav", 2, "--render-sound needs a clip name and a WAV file"},
        {"empty clip file", "--render-sound click ''", 2, "--render-sound needs a clip name and a WAV file"},
        {"empty language", "--language ''", 2, "--language needs a language code"},
        {"limit with a plus", "--headless --time-limit +5", 2, "--time-limit needs MINUTES"},
        {"limit with a space", "--headless --time-limit ' 5'", 2, "--time-limit needs MINUTES"},
        {"limit in exponent form", "--headless --time-limit 1e1", 2, "--time-limit needs MINUTES"},
        {"seconds with a plus", "--headless --seconds +5", 2, "--seconds needs a number"},
        // Clip names stay inside the sounds folder, as scene assets do.
        {"clip outside the assets", "--render-sound ../../../etc/passwd out.wav", 2, "--render-sound needs a clip name"},
        {"clip by absolute path", "--render-sound /etc/passwd out.wav", 2, "--render-sound needs a clip name"},
        // The build table's own fault is what the load says.
        {"broken build table", "--headless --assets " + badIndex, 4, "index.json: (byte 13): expected well-formed JSON"},
        {"broken build table, checker", "--check-scenes --assets " + badIndex, 4, "index.json: (byte 13): expected well-formed JSON"},
        {"the checker reads the whole table", "--check-scenes --assets " + far, 4, "broken.json: /objects: expected", 2},
        // The game reads a language's table when it is picked; the checker reads them all.
        {"a broken table of a language not picked", "--check-scenes --assets " + brokenTable, 4,
         "strings/de.json: /title: expected a text"},
        {"a broken table not picked is not read", "--headless --seconds 1 --language es --assets " + brokenTable, 0, "", 0},
        {"a broken table picked is English", "--headless --seconds 1 --language de --assets " + brokenTable, 0,
         "strings/de.json: /title: expected a text: English"},
    };
    for (auto& c : cases) {
        Outcome r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.what << ": " << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.what << ": " << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), c.lines) << c.what << ": " << r.out;
    }
}

#ifdef TH_HAVE_SDL
// A folder that is the real assets but for what a case takes away.
std::string assetsWithout(const std::string& missing) {
    namespace fs = std::filesystem;
    fs::path dir = runPath("th-assets-no-" + missing);
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (auto& e : fs::directory_iterator(TH_ASSETS))
        if (e.path().filename() != missing) fs::create_directory_symlink(e.path(), dir / e.path().filename());
    return dir.string();
}

// The real assets with the font cut to `keep` of its bytes.
std::string assetsWithCutFont(const std::string& name, double keep) {
    namespace fs = std::filesystem;
    std::string dir = assetsWithout("fonts");
    fs::create_directories(fs::path(dir) / "fonts");
    for (auto& e : fs::directory_iterator(fs::path(TH_ASSETS) / "fonts")) {
        fs::path to = fs::path(dir) / "fonts" / e.path().filename();
        fs::copy_file(e.path(), to);
        if (e.path().filename() == "Andika-Regular.ttf") fs::resize_file(to, uintmax_t(double(fs::file_size(to)) * keep));
    }
    fs::path named = runPath("th-assets-" + name);
    fs::remove_all(named);
    fs::rename(dir, named);
    return named.string();
}

// The cooked atlas with one page cut short.
std::string atlasWithCutPage(const std::string& atlasDir) {
    namespace fs = std::filesystem;
    fs::path dir = runPath("th-atlas-cut-page");
    fs::remove_all(dir);
    fs::copy(atlasDir, dir);
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".png") {
            fs::resize_file(e.path(), fs::file_size(e.path()) - 100);
            break;
        }
    return dir.string();
}

// The cooked atlas with the menu's backdrop page damaged inside its
// compressed rows, its length and closing chunk intact.
std::string atlasWithDamagedPage(const std::string& atlasDir) {
    namespace fs = std::filesystem;
    fs::path dir = runPath("th-atlas-damaged-page");
    fs::remove_all(dir);
    fs::copy(atlasDir, dir);
    std::string bytes;
    {
        std::ifstream f(dir / "menu-0.png", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(f), {});
    }
    size_t idat = bytes.find("IDAT");
    for (size_t i = idat + 6; idat != std::string::npos && i < idat + 14; ++i) bytes[i] = char(0xff);
    std::ofstream(dir / "menu-0.png", std::ios::binary) << bytes;
    return dir.string();
}

TEST(Cli, ABadEnvironmentIsOneClearMessageWithADocumentedCode) {
    // A private X server: xvfb-run -a races for display numbers and its temporary
    // folder when several checkouts run these tests at once.
    Xvfb x;
    if (!x.ok()) GTEST_SKIP() << "no Xvfb (scripts/setup installs it)";
    namespace fs = std::filesystem;
    Scratch scratch;
    fs::path corrupt = scratch(runPath("th-corrupt-atlas").string());
    fs::create_directories(corrupt);
    std::ofstream(corrupt / "index.json") << "{\"pages\": [";
    std::string shot = " --headless --scene 0 --screenshot " + ::testing::TempDir() + " --at 0.1";
    std::string window = "env -u SDL_AUDIODRIVER";
    std::string emptyFont = scratch(assetsWithCutFont("empty-font", 0));
    std::string cutFont = scratch(assetsWithCutFont("cut-font", 0.9));
    std::string cutPage = scratch(atlasWithCutPage(th::sdl::defaultAtlasDir()));
    std::string damagedPage = scratch(atlasWithDamagedPage(th::sdl::defaultAtlasDir()));
    std::string noFont = scratch(assetsWithout("fonts"));
    struct Case {
        const char* what;
        std::string env, args;
        int code;
        const char* says;
    } cases[] = {
        {"no display", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "--frames 1", 3, "no display"},
        {"missing atlas", "", shot + " --atlas /nonexistent", 5, "no cooked atlas"},
        {"corrupt atlas", "", shot + " --atlas " + corrupt.string(), 5, "index.json"},
        {"missing font", "", shot + " --assets " + noFont, 5, "missing font"},
        {"empty font", "", shot + " --assets " + emptyFont, 5, "broken font"},
        {"cut font", "", shot + " --assets " + cutFont, 5, "broken font"},
        {"cut atlas page", "", shot + " --atlas " + cutPage, 5, "truncated PNG"},
        {"empty font, window", window, "--frames 1 --assets " + emptyFont, 5, "broken font"},
        {"cut font, window", window, "--frames 1 --assets " + cutFont, 5, "broken font"},
        {"cut atlas page, window", window, "--frames 1 --atlas " + cutPage, 5, "truncated PNG"},
        // Found only when drawn (any page, any scene): said once, the rest drawn.
        {"damaged atlas page, window", window, "--frames 1 --atlas " + damagedPage, 0,
         "menu-0.png: cannot decode"},
        {"screenshot folder missing", "", " --headless --screenshot /nonexistent/th --at 0.1", 1, "cannot write"},
    };
    for (auto& c : cases) {
        Outcome r = run(c.args, c.env);
        EXPECT_EQ(r.code, c.code) << c.what << ": " << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.what << ": " << r.out;
        EXPECT_LE(std::count(r.out.begin(), r.out.end(), '\n'), 1) << c.what << ": " << r.out;
    }
}

// Every file the game reads is read only when it is a regular file within its
// kind's size: a FIFO would hang the game, /dev/zero fill its memory. Each is
// one line and the code its kind of file documents.
TEST(Cli, EveryFileItReadsIsARegularFileOfItsKindsSize) {
    Xvfb x;
    if (!x.ok()) GTEST_SKIP() << "no Xvfb (scripts/setup installs it)";
    namespace fs = std::filesystem;
    Scratch scratch;
    std::string fifo = scratch(runPath("th-fifo").string());
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Sparse, so quick to make: one byte past what its kind may be.
    auto huge = [&](const std::string& name, uintmax_t limit) {
        std::string path = scratch(runPath("th-huge-" + name).string());
        std::ofstream(path) << "{";
        fs::resize_file(path, limit + 1);
        return path;
    };
    constexpr uintmax_t kMiB = 1024 * 1024;
    const std::string atlas = th::sdl::defaultAtlasDir();
    std::string page;
    for (auto& e : fs::directory_iterator(atlas))
        if (e.path().extension() == ".png") page = e.path().filename().string();
    const std::string shot = "--headless --scene 0 --screenshot " + ::testing::TempDir() + " --at 0.1";
    struct Case {
        const char* what;
        std::string args;
        int code;
        std::string says;
    } cases[] = {
        {"script from /dev/zero", "--headless --script /dev/zero", 2, "cannot read script /dev/zero: it is not a regular file"},
        {"script from a FIFO", "--headless --script " + fifo, 2, "it is not a regular file"},
        {"script too large", "--headless --script " + huge("script", kMiB), 2, "is larger than 1 MiB, the most a script may be"},
        {"scene from /dev/zero", "--check-scenes /dev/zero", 4, "/dev/zero: /: expected a readable scene file; this one is not a regular file"},
        {"scene from a FIFO", "--check-scenes " + fifo, 4, "this one is not a regular file"},
        {"scene too large", "--check-scenes " + huge("scene", kMiB), 4, "is larger than 1 MiB, the most a scene file may be"},
        {"build index from /dev/zero",
         "--check-scenes --assets " + scratch(treeWith("index", TH_ASSETS, "scenes/index.json", "/dev/zero")), 4,
         "index.json: /: expected a readable index of scene files; this one is not a regular file"},
        {"build index too large",
         "--check-scenes --assets " + scratch(treeWith("big-index", TH_ASSETS, "scenes/index.json", huge("index", 64 * 1024))), 4,
         "is larger than 64 KiB, the most the build index may be"},
        {"sound recipe from a FIFO", "--check-scenes --assets " + scratch(treeWith("recipe", TH_ASSETS, "sounds/click.json", fifo)),
         4, "expected an existing asset sounds/click.json"},
        {"sound recipe too large",
         "--render-sound click " + ::testing::TempDir() + "click.wav --assets " +
             scratch(treeWith("big-recipe", TH_ASSETS, "sounds/click.json", huge("recipe", 64 * 1024))),
         5, "is larger than 64 KiB, the most a sound recipe may be"},
        {"atlas index from /dev/zero", shot + " --atlas " + scratch(treeWith("atlas", atlas, "index.json", "/dev/zero")), 5,
         "the atlas index is not a regular file"},
        {"atlas page from a FIFO", shot + " --atlas " + scratch(treeWith("page", atlas, page, fifo)), 5,
         "an atlas page that is not a regular file"},
        {"font from /dev/zero", shot + " --assets " + scratch(treeWith("font", TH_ASSETS, "fonts/Andika-Regular.ttf", "/dev/zero")), 5,
         "it is not a regular file"},
    };
    for (auto& c : cases) {
        Outcome r = run(c.args, "timeout 20");
        EXPECT_EQ(r.code, c.code) << c.what << ": " << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.what << ": " << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << c.what << ": " << r.out;
    }
}

TEST(Cli, NoAudioDeviceMeansSilenceAndOneWarning) {
    // A private X server: xvfb-run -a races for display numbers and its temporary
    // folder when several checkouts run these tests at once.
    Xvfb x;
    if (!x.ok()) GTEST_SKIP() << "no Xvfb (scripts/setup installs it)";
    // Machines like these have no sound card; under Xvfb the window runs and says so once.
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator("/dev/snd", ec))
        if (e.path().filename().string().rfind("pcm", 0) == 0) GTEST_SKIP() << "this machine has a sound card";
    // 1.5 s at 60 Hz: the device is looked for on the loader thread, and an
    // uncapped run could end before it answers (it did on a busy machine).
    Outcome r = run("--frames 90", "env -u SDL_AUDIODRIVER");
    EXPECT_EQ(r.code, 0) << r.out;
    size_t first = r.out.find("no audio device");
    ASSERT_NE(first, std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("no audio device", first + 1), std::string::npos) << r.out;
}

// The mini game logs debug lines within its first two seconds of play; in the
// window a parent sees them only when asking for them.
TEST(Cli, TheWindowPrintsTheGamesDebugLinesOnlyWhenVerbose) {
    // A private X server: xvfb-run -a races for display numbers and its temporary
    // folder when several checkouts run these tests at once.
    Xvfb x;
    if (!x.ok()) GTEST_SKIP() << "no Xvfb (scripts/setup installs it)";
    std::string window = "env -u SDL_AUDIODRIVER";
    Outcome quiet = run("--autoplay --scene 4 --frames 180", window);
    Outcome verbose = run("--autoplay --scene 4 --frames 180 --verbose", window);
    EXPECT_EQ(quiet.code, 0) << quiet.out;
    EXPECT_EQ(verbose.code, 0) << verbose.out;
    EXPECT_EQ(quiet.out.find("debug:"), std::string::npos) << quiet.out;
    EXPECT_NE(verbose.out.find("debug:   in tri"), std::string::npos) << verbose.out;
}
#endif

TEST(Cli, ShippedScenesPassTheChecker) {
    Outcome r = run("--check-scenes");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("ok "), std::string::npos);
}

}  // namespace
