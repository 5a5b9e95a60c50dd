// Scene-file faults: each is one line naming the file, the JSON pointer and
// what was expected; a bad scene never half-loads.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/harness/harness.h"
#include "platform/scene_loader.h"
#include "support/probe.h"

namespace {

// The fixtures' own assets, not the game's: names in the cases such as fx/dot, plain.json or the
// endless sound are looked up under this folder.
std::string assets() { return probe::fixtures() + "/assets"; }

// One bad scene. The error may stop short of the whole message, because it is compared as a
// prefix: "expected one of the keys" leaves out the list of keys, so a new key does not break the
// case.
struct Case {
    const char* what;
    const char* text;
    const char* error;  // the message after "t.json: "
};

// The byte in a malformed case counts from 1, and here is one past the end: the text has 13 bytes,
// so the fault is at byte 14. Several numbers are picked to pass a weaker check: 4294967296 would
// become 0, a valid enum index, if cut to 32 bits, and 3e38 still fits a float where 1e39 does
// not. Limits also build up through parents: 50 times 300 puts a child at 15000, past 10000.
// Scales of 20 by 1 and 1 by 20 give only 20 on each axis, yet must fail, as the larger sides
// multiply to 400.
const Case kBad[] = {
    {"malformed JSON", R"({"objects": [)", "(byte 14): expected well-formed JSON"},
    {"number beyond a double", R"({"objects": [{"name": "a", "position": [1e999999, 0]}]})",
     "(a number): expected well-formed JSON with every number within range"},
    {"no objects", R"({"name": "x"})", "/objects: expected an array of objects"},
    {"unknown top key", R"({"objects": [], "obejcts": []})", "/obejcts: expected one of the keys name, backdrop, objects"},
    {"object without name", R"({"objects": [{"tag": "a"}]})", "/objects/0/name: expected the object's name"},
    {"wrong type", R"({"objects": [{"name": "a", "position": [1, "2"]}]})",
     "/objects/0/position/1: expected a number, found string"},
    {"duplicate id", R"({"objects": [{"name": "a"}, {"name": "b", "children": [{"name": "a"}]}]})",
     "/objects/1/children/0/name: expected a unique object id, 'a' is used twice"},
    {"unknown component", R"({"objects": [{"name": "a", "rigidbody": {}}]})",
     "/objects/0/rigidbody: expected one of the keys"},
    {"unknown behaviour", R"({"objects": [{"name": "a", "behaviours": [{"class": "Nope"}]}]})",
     "/objects/0/behaviours/0/class: expected a known behaviour class, not 'Nope'"},
    {"unknown field", R"({"objects": [{"name": "a", "behaviours": [{"class": "Probe", "fields": {"sped": 1}}]}]})",
     "/objects/0/behaviours/0/fields/sped: expected an editor field of Probe, not 'sped'"},
    {"field of wrong type", R"({"objects": [{"name": "a", "behaviours": [{"class": "Probe", "fields": {"count": 1.5}}]}]})",
     "/objects/0/behaviours/0/fields/count: expected an integer, found number"},
    {"bad enum", R"({"objects": [{"name": "a", "behaviours": [{"class": "Probe", "fields": {"side": "Left"}}]}]})",
     "/objects/0/behaviours/0/fields/side: expected one of Top, Bottom"},
    {"dangling reference", R"({"objects": [{"name": "a", "behaviours": [{"class": "Probe", "fields": {"other": {"ref": "zz"}}}]}]})",
     "/objects/0/behaviours/0/fields/other/ref: expected the id of an object in this scene, not 'zz'"},
    {"unknown method in a binding",
     R"({"objects": [{"name": "a", "behaviours": [{"class": "Probe"}]}, {"name": "b", "button": {"onClick": [{"target": "a", "method": "pong"}]}}]})",
     "/objects/1/button/onClick/0/method: expected a method of a behaviour on 'a', not 'pong'"},
    {"binding without its argument",
     R"({"objects": [{"name": "a", "behaviours": [{"class": "Probe"}]}, {"name": "b", "button": {"onClick": [{"target": "a", "method": "say"}]}}]})",
     "/objects/1/button/onClick/0/arg: expected a string \"arg\" for say"},
    {"asset path leaving the folder", R"({"objects": [{"name": "a", "sprite": {"art": "../../etc/passwd"}}]})",
     "/objects/0/sprite/art: expected a relative path inside the assets folder"},
    {"absolute asset path", R"({"objects": [{"name": "a", "sound": {"clip": "/tmp/x"}}]})",
     "/objects/0/sound/clip: expected a relative path inside the assets folder"},
    {"missing art", R"({"objects": [{"name": "a", "sprite": {"art": "fx/none"}}]})",
     "/objects/0/sprite/art: expected an existing asset art/fx/none.svg"},
    {"unknown particle preset", R"({"objects": [{"name": "a", "particles": {"preset": "fireworks"}}]})",
     "/objects/0/particles/preset: expected one of the presets"},
    {"a newline in a key stays on one line", R"({"objects": [{"name": "a", "x\ny": 1}]})",
     "/objects/0/x\\u000ay: expected one of the keys"},
    {"a slash in a key is escaped in the pointer", R"({"objects": [{"name": "a", "a/b": 1}]})",
     "/objects/0/a~1b: expected one of the keys"},
    {"a sound longer than any clip", R"({"objects": [{"name": "a", "sound": {"clip": "endless"}}]})",
     "/objects/0/sound/clip: expected a sound recipe with a \"duration\" above 0, at most 120 s (sounds/endless.json)"},
    {"colour out of range", R"({"objects": [{"name": "a", "sprite": {"color": [1, 2, 1]}}]})",
     "/objects/0/sprite/color/1: expected a colour channel from 0 to 1"},
    {"a number beyond a float", R"({"objects": [{"name": "a", "position": [0, 1e39]}]})",
     "/objects/0/position/1: expected a number within the range of a float"},
    {"an integer beyond an int", R"({"objects": [{"name": "a", "sprite": {"order": 4294967297}}]})",
     "/objects/0/sprite/order: expected an integer from -2147483648 to 2147483647"},
    {"a negative integer beyond an int", R"({"objects": [{"name": "a", "label": {"order": -2147483649}}]})",
     "/objects/0/label/order: expected an integer from"},
    {"an enum index that would wrap round", R"({"objects": [{"name": "a", "behaviours": [{"class": "Probe", "fields": {"side": 4294967296}}]}]})",
     "/objects/0/behaviours/0/fields/side: expected one of Top, Bottom"},
    {"negative sprite size", R"({"objects": [{"name": "a", "sprite": {"size": [1, -1]}}]})",
     "/objects/0/sprite/size: expected a size with no negative side"},
    // Within a float, and still past anything a painter can place on a screen.
    {"a pivot a painter overflows with", R"({"objects": [{"name": "a", "sprite": {"pivot": [3e38, -3e38]}}]})",
     "/objects/0/sprite/pivot: expected a pivot from -10 to 10"},
    {"a sprite larger than any screen", R"({"objects": [{"name": "a", "sprite": {"size": [1e6, 1]}}]})",
     "/objects/0/sprite/size: expected a size of at most 100 world units a side"},
    {"a collider larger than any screen", R"({"objects": [{"name": "a", "collider": {"size": [1, 1e30]}}]})",
     "/objects/0/collider/size: expected a size of at most 100"},
    {"a collider far from its object", R"({"objects": [{"name": "a", "collider": {"offset": [1e30, 0]}}]})",
     "/objects/0/collider/offset: expected an offset of at most 100"},
    {"a position far past the screen", R"({"objects": [{"name": "a", "position": [3e38, 0]}]})",
     "/objects/0/position: expected a position within 10000 world units of the middle"},
    {"a child far out by its parents' scale",
     R"({"objects": [{"name": "a", "scale": [50, 50], "children": [{"name": "b", "position": [300, 0]}]}]})",
     "/objects/0/children/0/position: expected a position within 10000 world units of the middle, with its parents'"},
    {"scales that multiply past any screen",
     R"({"objects": [{"name": "a", "scale": [20, 1], "children": [{"name": "b", "scale": [1, 20]}]}]})",
     "/objects/0/children/0/scale: expected a scale of at most 100, times its parents'"},
    {"a text larger than any screen", R"({"objects": [{"name": "a", "label": {"text": "hi", "size": 1e30}}]})",
     "/objects/0/label/size: expected a text size of at most 10 world units"},
    {"a label key no table holds", R"({"objects": [{"name": "a", "label": {"key": "menu.nothing"}}]})",
     "/objects/0/label/key: expected a key of the string tables (strings/en.json)"},
    {"a label with a text and a key", R"({"objects": [{"name": "a", "label": {"text": "hi", "key": "game.title"}}]})",
     "/objects/0/label/key: expected a text or a key, not both"},
    {"negative label size", R"({"objects": [{"name": "a", "label": {"text": "hi", "size": -0.5}}]})",
     "/objects/0/label/size: expected a text size of 0 or more"},
    {"a key given twice", R"({"objects": [{"name": "a"}, {"name": "b", "sprite": {"order": 1, "order": 2}}]})",
     "/objects/1/sprite/order: expected each key once in its object, found twice"},
    {"a top key given twice", R"({"objects": [], "name": "x", "objects": []})",
     "/objects: expected each key once in its object, found twice"},
    {"a key given twice in an array's later element", R"({"objects": [[], {"name": "a", "tag": "x", "tag": "y"}]})",
     "/objects/1/tag: expected each key once in its object, found twice"},
};

TEST(SceneFile, EveryFaultIsOneClearLine) {
    // The behaviour cases need a registry that knows Probe; without it they would all stop at the
    // unknown class and not reach the field, enum or method they are about.
    th::Registry reg;
    probe::registerAll(reg);
    for (const Case& c : kBad) {
        auto r = th::parseSceneText(c.text, "t.json", assets(), reg);
        auto* e = std::get_if<th::SceneError>(&r);
        // This ends the whole test at the first scene wrongly accepted, since the lines below read
        // through the pointer.
        ASSERT_NE(e, nullptr) << c.what;
        std::string want = std::string("t.json: ") + c.error;
        // Cutting the message to the length of the wanted text makes this a prefix test, while a
        // mismatch still prints both strings.
        EXPECT_EQ(e->message.substr(0, want.size()), want) << c.what;
        // Checked on the whole message, not only the compared prefix, so a line break in the tail
        // is caught too.
        EXPECT_EQ(e->message.find('\n'), std::string::npos) << c.what;
    }
}

// Objects nested `levels` deep under one root.
std::string nested(int levels) {
    // The text is left open after the root's name, so that each level can add its children inside
    // the object before it. For one level the result is o0 with a children array holding o1.
    std::string text = R"({"objects": [{"name": "o0")";
    for (int i = 1; i <= levels; ++i) text += R"(, "children": [{"name": "o)" + std::to_string(i) + "\"";
    // Closes one object and its children array per level, innermost first. The root and the
    // objects array are closed by the return below.
    for (int i = 1; i <= levels; ++i) text += "}]";
    return text + "}]}";
}

TEST(SceneFile, LimitsFarAboveAnyRealSceneAreOneLineFaults) {
    th::Registry reg;
    probe::registerAll(reg);
    // Gives the full message, or an empty string when the scene is accepted, so one comparison
    // serves both outcomes.
    auto error = [&](const std::string& text) {
        auto r = th::parseSceneText(text, "t.json", assets(), reg);
        auto* e = std::get_if<th::SceneError>(&r);
        return e ? e->message : std::string();
    };
    // The root does not count as a level: o0 with 64 objects below it is the deepest scene
    // accepted, and one more is refused.
    EXPECT_EQ(error(nested(64)), "");
    // Pointer to the first object past the limit, 65 steps of children below the root. It also
    // serves the 20000-level file further down, because the fault is named where the limit is
    // crossed and not at the bottom.
    std::string deepest = "/objects/0";
    for (int i = 0; i < 65; ++i) deepest += "/children/0";
    EXPECT_EQ(error(nested(65)), "t.json: " + deepest + ": expected at most 64 levels of children");
    // Deep enough to overflow the stack of a loader that walks it without a limit.
    std::string deep = nested(20000);
    // The depth check has to come during the walk, or before it. A check made after a recursive
    // walk would be too late to report anything.
    EXPECT_NE(error(deep).find(": expected at most 64 levels of children"), std::string::npos);
    // The process id keeps test runs that share the temp folder from overwriting each other's
    // file.
    std::string file = ::testing::TempDir() + "th-deep-" + std::to_string(::getpid()) + ".json";
    std::ofstream(file) << deep;
    // The same text now goes through the real program, in a process of its own, with stderr joined
    // to stdout so that the pipe carries the fault line wherever it is printed.
    std::string cmd = std::string(TH_TINYHANDS) + " --assets " + assets() + " --check-scenes " + file + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    // Waits for the program to end and returns its wait status, which has to be taken apart with
    // the macros below. The pipe is read to its end first, so the program cannot block on a full
    // one.
    int rc = pclose(p);
    // Removed before the assertions, as a failed ASSERT returns at once and would leave the file
    // behind.
    std::filesystem::remove(file);
    ASSERT_TRUE(WIFEXITED(rc)) << out;
    // A faulty scene ends the checker with status 4. A crash from a deep walk would give a signal
    // or another status, and fail here.
    EXPECT_EQ(WEXITSTATUS(rc), 4) << out;
    // Matching from the file name to the newline shows that the whole fault sits on one line and
    // that nothing follows the limit.
    EXPECT_NE(out.find(file + ": " + deepest + ": expected at most 64 levels of children\n"), std::string::npos) << out;

    // A scene with one label whose text is exactly this many bytes, to try both sides of the
    // limit.
    auto label = [](size_t bytes) {
        return R"({"objects": [{"name": "a", "label": {"text": ")" + std::string(bytes, 'w') + R"("}}]})";
    };
    EXPECT_EQ(error(label(1000)), "");
    EXPECT_EQ(error(label(1001)), "t.json: /objects/0/label/text: expected a text of at most 1000 bytes");

    // A name from the file is cut in the error line, and stays on it.
    std::string cls = "\\u001b[2J" + std::string(300, 'x');
    std::string e = error(R"({"objects": [{"name": "a", "behaviours": [{"class": ")" + cls + R"("}]}]})");
    // The cut is made on the decoded name and the escaping comes after it. The escape character,
    // "[2J" and 76 x's make 80 characters; only then is the first one written out as six. Counting
    // the escaped form would leave fewer x's.
    EXPECT_EQ(e, "t.json: /objects/0/behaviours/0/class: expected a known behaviour class, not '\\u001b[2J" +
                     std::string(76, 'x') + "...'");
}

// A copy of the fixture assets whose build table each case writes.
struct TableDir {
    // The path depends only on the process id, so two of these alive at once would share a folder.
    // The test makes one per case and lets it go before the next.
    std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / ("th-table-" + std::to_string(::getpid()));
    TableDir() {
        namespace fs = std::filesystem;
        // Clears what an earlier run with the same process id may have left, since creating the
        // links below fails if they already exist.
        fs::remove_all(dir);
        fs::create_directories(dir / "scenes");
        // Art and sounds are only read, so links do. The scenes folder is a real one because each
        // case writes its index.json there, which through a link would land in the fixtures.
        fs::create_directory_symlink(fs::path(assets()) / "art", dir / "art");
        fs::create_directory_symlink(fs::path(assets()) / "sounds", dir / "sounds");
        fs::copy_file(fs::path(assets()) / "scenes" / "plain.json", dir / "scenes" / "plain.json");
        // A directory with a scene file's name, for the case where the path exists but is not a
        // file.
        fs::create_directory(dir / "scenes" / "folder.json");
    }
    // Removing the tree deletes the links themselves and does not follow them, so the fixture art
    // and sounds stay.
    ~TableDir() { std::filesystem::remove_all(dir); }
    std::string index() const { return (dir / "scenes" / "index.json").string(); }
};

// Each table is read twice, by a library on its own and by an engine asked for scene 0, and both
// have to report the same words. The "leaves the folder" path leads back to a file that exists, so
// it can only be refused for its form, not for being missing.
TEST(SceneFile, TheBuildTableIsCheckedLikeASceneFileAndItsFaultIsWhatALoadSays) {
    struct Table {
        const char* what;
        const char* text;
        const char* error;  // after "<index file>: "; empty when the table is good
    } cases[] = {
        {"good", R"({"scenes": ["plain.json", null]})", ""},
        {"malformed", R"({"scenes": [)", "(byte 13): expected well-formed JSON"},
        {"unknown key", R"({"scenes": ["plain.json"], "note": "x"})", "/note: expected one of the keys scenes"},
        {"a key twice", R"({"scenes": ["plain.json"], "scenes": []})", "/scenes: expected each key once in its object"},
        {"not an array", R"({"scenes": "plain.json"})", "/scenes: expected an array of scene files by build index"},
        {"not a name", R"({"scenes": [3]})", "/scenes/0: expected a scene file name inside scenes/, or null"},
        {"leaves the folder", R"({"scenes": [null, "../scenes/plain.json"]})",
         "/scenes/1: expected a scene file name inside scenes/, or null"},
        {"no such file", R"({"scenes": ["plain.json", "gone.json"]})", "/scenes/1: expected an existing scene file scenes/gone.json"},
        {"a folder", R"({"scenes": ["folder.json"]})", "/scenes/0: expected an existing scene file scenes/folder.json"},
    };
    th::Registry reg;
    probe::registerAll(reg);
    for (auto& c : cases) {
        TableDir t;
        // The stream is a temporary, closed at the end of this statement, so the table is fully on
        // disk before the library and the engine read it.
        std::ofstream(t.index()) << c.text;
        th::SceneLibrary lib(t.dir.string());
        auto fault = lib.loadIndex();
        th::EngineConfig cfg;
        cfg.assetsDir = t.dir.string();
        th::Engine engine(reg, cfg);
        std::string err;
        bool loaded = engine.loadSceneNow(0, &err);
        // An empty error marks the good table. Its null entry at index 1 must be accepted as a
        // slot without a scene.
        if (!*c.error) {
            EXPECT_FALSE(fault) << c.what << ": " << *fault;
            EXPECT_TRUE(loaded) << c.what << ": " << err;
            continue;
        }
        std::string want = t.index() + ": " + c.error;
        ASSERT_TRUE(fault) << c.what;
        EXPECT_EQ(fault->substr(0, want.size()), want) << c.what;
        // Holds even where the first entry is fine: with plain.json followed by gone.json, index 0
        // is dropped as well and the engine's load of it fails.
        EXPECT_EQ(lib.count(), 0) << c.what << ": a bad table holds no scene";
        EXPECT_FALSE(loaded) << c.what;
        EXPECT_EQ(err, *fault) << c.what;
    }
}

// The check works on the form of the path alone. A ".." is refused even in "a/../b", which would
// stay inside the folder, and so are ".", empty parts, backslashes and a drive letter.
TEST(SceneFile, SafeAssetPaths) {
    struct P {
        const char* path;
        bool ok;
    } cases[] = {{"ui/play", true}, {"a/b/c", true}, {"..", false}, {"a/../b", false}, {"/abs", false},
                 {"a//b", false},   {"a\\b", false}, {"c:/x", false}, {"./a", false},   {"", false}};
    for (auto& c : cases) EXPECT_EQ(th::safeAssetPath(c.path), c.ok) << c.path;
}

TEST(SceneFile, CheckerExitsNonZeroOnTheFirstFault) {
    // The good file is listed before the bad one in the second run, so a clean first file must not
    // settle the exit status.
    std::string good = assets() + "/scenes/plain.json", bad = assets() + "/scenes/broken.json";
    std::string cmd = std::string(TH_TINYHANDS) + " --assets " + assets() + " --check-scenes ";
    // A raw wait status of 0 already means a normal exit with 0; the other run needs the macros to
    // get at its 4.
    EXPECT_EQ(std::system((cmd + good + " >/dev/null").c_str()), 0);
    int rc = std::system((cmd + good + " " + bad + " >/dev/null 2>&1").c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 4);
}

// The loader, the instantiation and the dump walk one list of components:
// each component the file gives reaches the object and shows in the dump.
TEST(SceneFile, EveryComponentOfTheFileReachesTheObjectAndTheDump) {
    th::Registry reg;
    probe::registerAll(reg);
    std::string path = ::testing::TempDir() + "th-every-component-" + std::to_string(::getpid()) + ".json";
    // Gives each component a value the checks at the end look for. When a component joins the
    // list, it has to be added here too.
    std::ofstream(path) << R"({"name": "all", "objects": [{"name": "all",
        "sprite": {"art": "fx/dot", "order": 4},
        "animation": {"clips": [{"name": "blink", "frames": ["fx/dot"]}], "play": "blink"},
        "label": {"text": "hi"}, "button": {"enabled": false}, "collider": {"trigger": true},
        "sound": {"clip": "pop", "loop": true, "playOnStart": true}, "particles": {"preset": "water"}}]})";
    th::Harness::Options o;
    o.assetsDir = assets();
    th::Harness h(reg, o);
    // Puts the temporary file at build index 9, so it loads through the same call as a listed
    // scene.
    h.engine().scenes().setFile(9, path);
    h.load(9);
    // The sound starts by itself through playOnStart, but the file has nothing to start the
    // particles, so they are set going before the dump is taken.
    h.engine().find("all").playParticles();
    // The scene is in memory by now, so the file can go before the checks.
    std::remove(path.c_str());
    // The second variable starts as null and stays so if the object is not in the dump; the checks
    // below then fail instead of reading another object.
    nlohmann::json dump = nlohmann::json::parse(h.dump()), all;
    for (auto& obj : dump["objects"])
        if (obj["name"] == "all") all = obj;
    int seen = 0;
    // Walks the shared component list itself, so a component that is loaded but left out of the
    // dump fails under its own key.
    th::forEachComponent([&](const char* key, auto) {
        ++seen;
        // The animation has no entry of its own in the dump: it shows as the name of the playing
        // clip inside the sprite.
        if (std::string(key) == "animation") EXPECT_EQ(all["sprite"]["animation"], "blink");
        else EXPECT_TRUE(all.contains(key)) << key << " in " << all.dump();
    });
    // Guards against the list shrinking: a component dropped from it would otherwise just go
    // unvisited and the loop would still pass.
    EXPECT_EQ(seen, 7);
    EXPECT_EQ(all["sprite"]["order"], 4);
    EXPECT_EQ(all["label"]["text"], "hi");
    EXPECT_EQ(all["button"]["enabled"], false);
    EXPECT_EQ(all["collider"]["trigger"], true);
    EXPECT_EQ(all["sound"]["playing"], true);
    EXPECT_EQ(all["particles"]["playing"], true);
}

}  // namespace
