// Scene-file faults: each is one line naming the file, the JSON pointer and
// what was expected; a bad scene never half-loads.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/harness/harness.h"
#include "platform/scene_loader.h"
#include "support/probe.h"

namespace {

std::string assets() { return probe::fixtures() + "/assets"; }

struct Case {
    const char* what;
    const char* text;
    const char* error;  // the message after "t.json: "
};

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
    {"colour out of range", R"({"objects": [{"name": "a", "sprite": {"color": [1, 2, 1]}}]})",
     "/objects/0/sprite/color/1: expected a colour channel from 0 to 1"},
};

TEST(SceneFile, EveryFaultIsOneClearLine) {
    th::Registry reg;
    probe::registerAll(reg);
    for (const Case& c : kBad) {
        auto r = th::parseSceneText(c.text, "t.json", assets(), reg);
        auto* e = std::get_if<th::SceneError>(&r);
        ASSERT_NE(e, nullptr) << c.what;
        std::string want = std::string("t.json: ") + c.error;
        EXPECT_EQ(e->message.substr(0, want.size()), want) << c.what;
        EXPECT_EQ(e->message.find('\n'), std::string::npos) << c.what;
    }
}

TEST(SceneFile, SafeAssetPaths) {
    struct P {
        const char* path;
        bool ok;
    } cases[] = {{"ui/play", true}, {"a/b/c", true}, {"..", false}, {"a/../b", false}, {"/abs", false},
                 {"a//b", false},   {"a\\b", false}, {"c:/x", false}, {"./a", false},   {"", false}};
    for (auto& c : cases) EXPECT_EQ(th::safeAssetPath(c.path), c.ok) << c.path;
}

TEST(SceneFile, CheckerExitsNonZeroOnTheFirstFault) {
    std::string good = assets() + "/scenes/plain.json", bad = assets() + "/scenes/broken.json";
    std::string cmd = std::string(TH_TINYHANDS) + " --assets " + assets() + " --check-scenes ";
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
    std::ofstream(path) << R"({"name": "all", "objects": [{"name": "all",
        "sprite": {"art": "fx/dot", "order": 4},
        "animation": {"clips": [{"name": "blink", "frames": ["fx/dot"]}], "play": "blink"},
        "label": {"text": "hi"}, "button": {"enabled": false}, "collider": {"trigger": true},
        "sound": {"clip": "pop", "loop": true, "playOnStart": true}, "particles": {"preset": "water"}}]})";
    th::Harness::Options o;
    o.assetsDir = assets();
    th::Harness h(reg, o);
    h.engine().scenes().setFile(9, path);
    h.load(9);
    h.engine().find("all").playParticles();
    std::remove(path.c_str());
    nlohmann::json dump = nlohmann::json::parse(h.dump()), all;
    for (auto& obj : dump["objects"])
        if (obj["name"] == "all") all = obj;
    int seen = 0;
    th::forEachComponent([&](const char* key, auto) {
        ++seen;
        if (std::string(key) == "animation") EXPECT_EQ(all["sprite"]["animation"], "blink");
        else EXPECT_TRUE(all.contains(key)) << key << " in " << all.dump();
    });
    EXPECT_EQ(seen, 7);
    EXPECT_EQ(all["sprite"]["order"], 4);
    EXPECT_EQ(all["label"]["text"], "hi");
    EXPECT_EQ(all["button"]["enabled"], false);
    EXPECT_EQ(all["collider"]["trigger"], true);
    EXPECT_EQ(all["sound"]["playing"], true);
    EXPECT_EQ(all["particles"]["playing"], true);
}

}  // namespace
