/*
 * Turns scene JSON into a SceneData, and a SceneData into live engine objects. Parsing is a
 * recursive walk: each reader takes a JSON value with its JSON pointer and throws Fail at the
 * first mismatch, which parseSceneText hands back as a one-line SceneError. Links between objects
 * are noted on the way and checked at the end, when every id is known. SceneLibrary maps build
 * indices to files and SceneCache keeps parse results. instantiateScene works in passes (create,
 * link buttons, attach behaviours and set fields, wake, start animations and sounds) and leans on
 * what the parser has checked, indexing parents and references without tests of its own.
 */
#include "scene_loader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

#include "engine.h"
#include "engine_internal.h"
#include "files.h"
#include "json_text.h"
#include "log.h"
#include "particle_presets.h"
#include "text/strings.h"

namespace th {

using nlohmann::json;

namespace {

// Thrown by the readers below and turned into a message by parseSceneText and
// SceneLibrary::loadIndex. `pointer` names the offending value, and `expected` is a noun phrase,
// because errorLine puts "expected" in front of it.
struct Fail {
    std::string pointer, expected;
};

std::string ptr(const std::string& base, const std::string& key) { return jsonPointer(base, key); }
// An array step is plain digits appended to the base: ptr("/objects", 2) gives "/objects/2".
std::string ptr(const std::string& base, size_t i) { return base + "/" + std::to_string(i); }

std::string typeName(const json& j) { return j.type_name(); }

// Callers use the value straight after a failed test (`if (!root) fail(...)`, then `*root`), so
// this must not return.
[[noreturn]] void fail(const std::string& p, const std::string& expected) { throw Fail{p, expected}; }

float number(const json& j, const std::string& p) {
    if (!j.is_number()) fail(p, "a number, found " + typeName(j));
    // 1e39 would become infinity as a float.
    double d = j.get<double>();
    // The test is negated so that a NaN, for which every comparison is false, would fail too.
    if (!(std::abs(d) <= double(std::numeric_limits<float>::max())))
        fail(p, "a number within the range of a float (at most 3.4e38)");
    return float(d);
}
int integer(const json& j, const std::string& p) {
    // The type counts, not the value: 3.0 is stored as a floating-point number and is refused
    // here, while 3 is accepted.
    if (!j.is_number_integer()) fail(p, "an integer, found " + typeName(j));
    // 4294967297 would wrap round to 1 as an int.
    constexpr auto lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // The library keeps non-negative literals as unsigned, so those are compared unsigned. Read as
    // int64_t, 18446744073709551615 would turn into -1 and pass the range test.
    bool fits = j.is_number_unsigned() ? j.get<uint64_t>() <= uint64_t(hi)
                                       : j.get<int64_t>() >= lo && j.get<int64_t>() <= hi;
    if (!fits) fail(p, "an integer from " + std::to_string(lo) + " to " + std::to_string(hi));
    return j.get<int>();
}
bool boolean(const json& j, const std::string& p) {
    if (!j.is_boolean()) fail(p, "true or false, found " + typeName(j));
    return j.get<bool>();
}
std::string string(const json& j, const std::string& p) {
    if (!j.is_string()) fail(p, "a string, found " + typeName(j));
    return j.get<std::string>();
}
// Both bounds are inclusive. A wrong shape or length is reported on the whole array with `what`; a
// wrong element is reported by number() at its own index.
std::vector<float> numbers(const json& j, const std::string& p, size_t minN, size_t maxN, const char* what) {
    if (!j.is_array() || j.size() < minN || j.size() > maxN) fail(p, what);
    std::vector<float> v;
    for (size_t i = 0; i < j.size(); ++i) v.push_back(number(j[i], ptr(p, i)));
    return v;
}
Vec2 vec2(const json& j, const std::string& p) {
    auto v = numbers(j, p, 2, 2, "an array of 2 numbers [x, y]");
    return {v[0], v[1]};
}
// A missing z becomes 0, which suits a position but not a scale; object() puts a two-number
// scale's z back to 1.
Vec3 vec3(const json& j, const std::string& p) {
    auto v = numbers(j, p, 2, 3, "an array of 2 or 3 numbers [x, y, z]");
    return {v[0], v[1], v.size() > 2 ? v[2] : 0.0f};
}
// Without a fourth number the colour is opaque. The range test runs per channel, so the pointer in
// the message ends in the channel's index: [1, 2, 0] at /backdrop fails at /backdrop/1.
Color color(const json& j, const std::string& p) {
    auto v = numbers(j, p, 3, 4, "an array of 3 or 4 numbers [r, g, b, a] from 0 to 1");
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] < 0 || v[i] > 1) fail(ptr(p, i), "a colour channel from 0 to 1");
    return {v[0], v[1], v[2], v.size() > 3 ? v[3] : 1.0f};
}

// Parses a whole file's text, each key once in its object.
json parseJson(const std::string& text) {
    JsonFault fault;
    auto root = parseJsonText(text, fault);
    if (!root) fail(fault.pointer, fault.expected);
    // The document sits inside `root`, so it is moved out; returning `*root` as it is would copy
    // the whole tree.
    return std::move(*root);
}

// Only the listed keys may appear: a typo in a scene is a fault, not a silent default.
void onlyKeys(const json& j, const std::string& p, const std::vector<const char*>& keys) {
    // Readers call this before touching a key, which makes it their test for an object as well.
    // Reading an absent key of a const json with [] is undefined, so after this each optional key
    // is still guarded by contains().
    if (!j.is_object()) fail(p, "an object, found " + typeName(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (auto* k : keys) known = known || it.key() == k;
        if (!known) {
            std::string list;
            for (auto* k : keys) list += std::string(list.empty() ? "" : ", ") + k;
            fail(ptr(p, it.key()), "one of the keys " + list);
        }
    }
}

// An object's keys: its own, then its components', then what it holds.
const std::vector<const char*>& objectKeys() {
    // Built once, on first use. The component names come from the same forEachComponent walk that
    // object() reads with, so a component added there is accepted here without a second list to
    // keep in step; it does need its own read() overload in Parser.
    static const std::vector<const char*> keys = [] {
        std::vector<const char*> k{"id", "name", "tag", "active", "persistent", "position", "rotation", "scale"};
        forEachComponent([&](const char* key, auto) { k.push_back(key); });
        k.push_back("behaviours");
        k.push_back("children");
        return k;
    }();
    return keys;
}

// Far above anything a real scene needs; the limits keep a hostile file from
// exhausting the stack (nesting) or the memory of the text renderer (labels).
constexpr int kMaxChildLevels = 64;
// Counted in bytes of the stored string, so a UTF-8 character outside ASCII uses up two to four of
// them.
constexpr size_t kMaxLabelBytes = 1000;

// An empty pointer means the document itself and is shown as "/". A Fail of "/objects/0/name" and
// "the object's name" in a.json reads "a.json: /objects/0/name: expected the object's name".
std::string errorLine(const std::string& file, const Fail& f) {
    return oneLine(file + ": " + (f.pointer.empty() ? "/" : f.pointer) + ": expected " + f.expected);
}

// What the painter computes with stays far inside a float and a pixel
// coordinate: nothing is placed, sized or scaled past what a screen could ever
// show (the view is about 15 x 9 units; things parked off it sit at 20 or so).
constexpr float kMaxReach = 10000;   // world units from the middle, an object's position with its parents'
constexpr float kMaxScale = 100;     // an object's scale times its parents'
constexpr float kMaxSide = 100;      // a sprite's or a collider's side, in world units
constexpr float kMaxPivot = 10;      // a sprite's pivot, in sizes of the sprite from its corner
constexpr float kMaxTextSize = 10;   // a label's glyph height, in world units

// Shared by sprites and colliders. A side of 0 passes; a fault is reported on the pair, not on one
// of its numbers.
Vec2 side(const json& j, const std::string& p) {
    Vec2 v = vec2(j, p);
    if (v.x < 0 || v.y < 0) fail(p, "a size with no negative side");
    if (v.x > kMaxSide || v.y > kMaxSide) fail(p, "a size of at most 100 world units a side");
    return v;
}

// The state of reading one scene, made afresh for each text. Objects are appended parent first,
// and `reach` and `scaled` get one entry per object in that same order, so an object's index
// serves all three vectors. The assets folder and the registry are held by reference and must
// outlive the parser. After a Fail the scene is half filled and is dropped along with the parser.
struct Parser {
    const std::string& assetsDir;
    const Registry& registry;
    SceneData scene;
    // Per object: how far from the middle it can be, and its largest scale,
    // both with its parents'.
    std::vector<float> reach, scaled;
    // Filled as objects are read, where a second insert of an id is a fault, and used by finish()
    // to test that references point at something.
    std::set<std::string> ids;
    // Checked after every object is known.
    struct PendingRef {
        std::string pointer, id;
    };
    // References to objects from behaviour fields. They may point forward in the file, so they
    // can't be checked where they are read.
    std::vector<PendingRef> refs;
    // Holds positions, not pointers: the objects and the onClick lists are vectors still growing
    // while this is recorded, and growth would leave a pointer dangling.
    struct PendingBinding {
        std::string pointer;
        size_t object;
        size_t binding;
    };
    std::vector<PendingBinding> bindings;

    // The path's form is tested before anything joins it to the assets folder, so the existence
    // tests in artKey and soundKey work on a key that has passed it.
    std::string assetKey(const json& j, const std::string& p) {
        std::string key = string(j, p);
        if (!safeAssetPath(key)) fail(p, "a relative path inside the assets folder (no '..', no leading '/')");
        return key;
    }
    // A key leaves out both folder and extension: "fruit/apple" stands for art/fruit/apple.svg.
    // Whether it exists is asked through artExists, which may answer without looking at the disk.
    std::string artKey(const json& j, const std::string& p) {
        std::string key = assetKey(j, p);
        if (!artExists(assetsDir, key)) fail(p, "an existing asset art/" + key + ".svg");
        return key;
    }
    std::string soundKey(const json& j, const std::string& p) {
        std::string key = assetKey(j, p);
        if (!fileReadable(assetsDir + "/sounds/" + key + ".json")) fail(p, "an existing asset sounds/" + key + ".json");
        return key;
    }

    // One reader per component, told apart by the type they fill; object()
    // walks the list in components.h and calls the one for each key present.
    void read(const json& j, const std::string& p, const Components&, Sprite& s) {
        onlyKeys(j, p, {"art", "color", "order", "size", "material", "flipX", "pivot"});
        if (j.contains("art")) s.art = artKey(j["art"], ptr(p, "art"));
        if (j.contains("color")) s.color = color(j["color"], ptr(p, "color"));
        if (j.contains("order")) s.order = integer(j["order"], ptr(p, "order"));
        if (j.contains("size")) s.setSize(side(j["size"], ptr(p, "size")));
        if (j.contains("material")) s.material = string(j["material"], ptr(p, "material"));
        if (j.contains("flipX")) s.flipX = boolean(j["flipX"], ptr(p, "flipX"));
        if (j.contains("pivot")) s.pivot = vec2(j["pivot"], ptr(p, "pivot"));
        // Outside the `contains` test, so the limit holds for whatever pivot the sprite ends up
        // with. Up to ten sizes either way is allowed, so a sprite may turn about a point well
        // outside its art.
        if (std::abs(s.pivot.x) > kMaxPivot || std::abs(s.pivot.y) > kMaxPivot)
            fail(ptr(p, "pivot"), "a pivot from -10 to 10 (0 to 1 is within the art)");
        // Gathers the art the scene names, here and for each animation frame. Art used by two
        // sprites is listed twice.
        if (!s.art.empty()) scene.artKeys.push_back(s.art);
    }

    void read(const json& j, const std::string& p, const Components& object, Animation& a) {
        // `object` is the definition still being filled, so this works only if forEachComponent
        // visits the sprite before the animation. The order of keys in the file makes no
        // difference.
        if (!object.sprite) fail(p, "a sprite on the same object (an animation draws through it)");
        onlyKeys(j, p, {"clips", "play"});
        if (!j.contains("clips") || !j["clips"].is_array()) fail(ptr(p, "clips"), "an array of clips");
        const json& clips = j["clips"];
        for (size_t i = 0; i < clips.size(); ++i) {
            std::string cp = ptr(ptr(p, "clips"), i);
            onlyKeys(clips[i], cp, {"name", "frames", "fps", "loop"});
            AnimClip c;
            if (!clips[i].contains("name")) fail(ptr(cp, "name"), "the clip's name");
            c.name = string(clips[i]["name"], ptr(cp, "name"));
            // An empty list is refused, so a clip that gets through has at least one frame to
            // show.
            if (!clips[i].contains("frames") || !clips[i]["frames"].is_array() || clips[i]["frames"].empty())
                fail(ptr(cp, "frames"), "an array of art keys");
            for (size_t f = 0; f < clips[i]["frames"].size(); ++f) {
                c.frames.push_back(artKey(clips[i]["frames"][f], ptr(ptr(cp, "frames"), f)));
                scene.artKeys.push_back(c.frames.back());
            }
            if (clips[i].contains("fps")) c.fps = number(clips[i]["fps"], ptr(cp, "fps"));
            if (c.fps <= 0) fail(ptr(cp, "fps"), "a positive frame rate");
            if (clips[i].contains("loop")) c.loop = boolean(clips[i]["loop"], ptr(cp, "loop"));
            a.clips.push_back(std::move(c));
        }
        if (j.contains("play")) {
            a.defaultClip = string(j["play"], ptr(p, "play"));
            // Comes after the loop because the name is looked up among the clips just read.
            // Without "play", defaultClip is left alone, and instantiateScene starts an animation
            // only when that name is not empty.
            if (!a.clip(a.defaultClip)) fail(ptr(p, "play"), "the name of one of the clips");
        }
    }

    void read(const json& j, const std::string& p, const Components&, Label& l) {
        onlyKeys(j, p, {"text", "key", "size", "color", "order", "width"});
        if (j.contains("width")) l.width = number(j["width"], ptr(p, "width"));
        if (l.width < 0) fail(ptr(p, "width"), "a width of 0 or more");
        if (j.contains("text")) l.text = string(j["text"], ptr(p, "text"));
        if (j.contains("key")) {
            // With both given the text would be lost, since instantiateScene overwrites it with
            // the key's translation.
            if (j.contains("text")) fail(ptr(p, "key"), "a text or a key, not both");
            l.key = string(j["key"], ptr(p, "key"));
            // Depends on parseSceneText having called loadStrings for this assets folder before
            // the walk began.
            if (!hasText(l.key)) fail(ptr(p, "key"), "a key of the string tables (strings/en.json)");
        }
        if (l.text.size() > kMaxLabelBytes)
            fail(ptr(p, "text"), "a text of at most " + std::to_string(kMaxLabelBytes) + " bytes");
        if (j.contains("size")) l.size = number(j["size"], ptr(p, "size"));
        if (l.size < 0) fail(ptr(p, "size"), "a text size of 0 or more");
        if (l.size > kMaxTextSize) fail(ptr(p, "size"), "a text size of at most 10 world units");
        if (j.contains("color")) l.color = color(j["color"], ptr(p, "color"));
        if (j.contains("order")) l.order = integer(j["order"], ptr(p, "order"));
    }

    void read(const json& j, const std::string& p, const Components&, Button& b) {
        onlyKeys(j, p, {"enabled", "once", "onClick"});
        size_t objectIndex = scene.objects.size();  // the object being read is added after its components
        if (j.contains("enabled")) b.enabled = boolean(j["enabled"], ptr(p, "enabled"));
        if (j.contains("once")) b.once = boolean(j["once"], ptr(p, "once"));
        if (j.contains("onClick")) {
            const json& on = j["onClick"];
            std::string op = ptr(p, "onClick");
            if (!on.is_array()) fail(op, "an array of {\"target\", \"method\"} bindings");
            for (size_t i = 0; i < on.size(); ++i) {
                std::string bp = ptr(op, i);
                onlyKeys(on[i], bp, {"target", "method", "arg"});
                Binding bind;
                if (!on[i].contains("target")) fail(ptr(bp, "target"), "the id of the object to call");
                if (!on[i].contains("method")) fail(ptr(bp, "method"), "the name of the method to call");
                bind.targetId = string(on[i]["target"], ptr(bp, "target"));
                bind.method = string(on[i]["method"], ptr(bp, "method"));
                if (on[i].contains("arg")) {
                    bind.arg = string(on[i]["arg"], ptr(bp, "arg"));
                    // Kept apart from `arg` so that an empty string still counts as an argument
                    // given; finish() compares this flag with what the method takes.
                    bind.hasArg = true;
                }
                // Recorded before the push_back, so the size is the place this binding is about to
                // take: 0 for the first, 1 for the second. The target may be an object further
                // down the file, so it is looked up in finish().
                bindings.push_back({bp, objectIndex, b.onClick.size()});
                b.onClick.push_back(std::move(bind));
            }
        }
    }

    void read(const json& j, const std::string& p, const Components&, BoxCollider& c) {
        onlyKeys(j, p, {"size", "offset", "trigger"});
        if (j.contains("size")) c.size = side(j["size"], ptr(p, "size"));
        if (j.contains("offset")) c.offset = vec2(j["offset"], ptr(p, "offset"));
        // Measured as a distance, not per axis: an offset of (80, 80) is about 113 units long and
        // is refused although each number is under 100.
        if (std::hypot(c.offset.x, c.offset.y) > kMaxSide) fail(ptr(p, "offset"), "an offset of at most 100 world units");
        if (j.contains("trigger")) c.trigger = boolean(j["trigger"], ptr(p, "trigger"));
    }

    void read(const json& j, const std::string& p, const Components&, Sound& s) {
        onlyKeys(j, p, {"clip", "volume", "loop", "playOnStart"});
        if (!j.contains("clip")) fail(ptr(p, "clip"), "the name of a sound recipe");
        s.clip = soundKey(j["clip"], ptr(p, "clip"));
        if (j.contains("volume")) s.volume = number(j["volume"], ptr(p, "volume"));
        if (j.contains("loop")) s.loop = boolean(j["loop"], ptr(p, "loop"));
        if (j.contains("playOnStart")) s.playOnStart = boolean(j["playOnStart"], ptr(p, "playOnStart"));
        // The length comes from the recipe: the sound "plays" that long headless too.
        std::string why;
        auto text = readFile(assetsDir + "/sounds/" + s.clip + ".json", FileKind::Recipe, &why);
        if (!text) fail(ptr(p, "clip"), "a readable sound recipe, sounds/" + s.clip + ".json " + why);
        JsonFault recipeFault;
        // A recipe that does not parse becomes a null value, which has no duration; it then counts
        // as length 0 and ends in the duration message below.
        json recipe = parseJsonText(*text, recipeFault).value_or(json());
        double length = recipe.is_object() && recipe.contains("duration") && recipe["duration"].is_number()
                            ? recipe["duration"].get<double>()
                            : 0;
        // Negated like the test in number(), so that a length that compares false with everything
        // is refused too.
        if (!(length > 0 && length <= kMaxSoundSeconds))
            fail(ptr(p, "clip"), "a sound recipe with a \"duration\" above 0, at most " +
                                     std::to_string(int(kMaxSoundSeconds)) + " s (sounds/" + s.clip + ".json)");
        s.length = float(length);
    }

    void read(const json& j, const std::string& p, const Components&, Particles& s) {
        onlyKeys(j, p, {"preset", "order", "floor"});
        if (!j.contains("preset")) fail(ptr(p, "preset"), "a particle preset name");
        s.preset = string(j["preset"], ptr(p, "preset"));
        // Length and looping belong to the preset. A scene can't set them, because onlyKeys above
        // admits neither key.
        const ParticlePreset* pre = findParticlePreset(s.preset);
        if (!pre) {
            std::string names;
            for (auto& pp : kParticlePresets) names += std::string(names.empty() ? "" : ", ") + std::string(pp.name);
            fail(ptr(p, "preset"), "one of the presets " + names);
        }
        s.duration = pre->duration;
        s.loop = pre->loop;
        if (j.contains("order")) s.order = integer(j["order"], ptr(p, "order"));
        if (j.contains("floor")) s.floor = number(j["floor"], ptr(p, "floor"));
    }

    // Reads one editor value according to the kind its class declares. Plain kinds end up finished
    // in `value`. Object kinds get an empty placeholder there and their ids in `refIds`, which
    // instantiateScene turns into handles once the objects exist.
    SceneData::Field field(const FieldInfo& info, const json& j, const std::string& p) {
        SceneData::Field f{&info, {}, {}};
        // A null gives an empty id and returns before anything is queued for finish(). The size
        // test refuses further keys beside "ref", doing here what onlyKeys does for the other
        // objects.
        auto ref = [&](const json& r, const std::string& rp) {
            if (r.is_null()) return std::string();
            if (!r.is_object() || !r.contains("ref") || r.size() != 1) fail(rp, "an object reference {\"ref\": \"id\"} or null");
            std::string id = string(r["ref"], ptr(rp, "ref"));
            refs.push_back({ptr(rp, "ref"), id});
            return id;
        };
        switch (info.kind) {
            case FieldKind::Float: f.value = number(j, p); break;
            case FieldKind::Int: f.value = integer(j, p); break;
            case FieldKind::Bool: f.value = boolean(j, p); break;
            case FieldKind::String: f.value = string(j, p); break;
            case FieldKind::Vec2: f.value = vec2(j, p); break;
            case FieldKind::Vec3: f.value = vec3(j, p); break;
            case FieldKind::Color: f.value = color(j, p); break;
            case FieldKind::Object:
                // Exactly one id is stored for this kind, an empty one for null; instantiateScene
                // reads refIds[0] without looking at the size.
                f.refIds.push_back(ref(j, p));
                f.value = Obj{};
                break;
            case FieldKind::ObjectList:
                if (!j.is_array()) fail(p, "an array of object references");
                // Null entries keep their place as empty ids, so positions in the list match the
                // file.
                for (size_t i = 0; i < j.size(); ++i) f.refIds.push_back(ref(j[i], ptr(p, i)));
                f.value = std::vector<Obj>{};
                break;
            case FieldKind::FloatList: {
                if (!j.is_array()) fail(p, "an array of numbers");
                std::vector<float> v;
                for (size_t i = 0; i < j.size(); ++i) v.push_back(number(j[i], ptr(p, i)));
                f.value = v;
                break;
            }
            case FieldKind::StringList: {
                if (!j.is_array()) fail(p, "an array of strings");
                std::vector<std::string> v;
                for (size_t i = 0; i < j.size(); ++i) v.push_back(string(j[i], ptr(p, i)));
                f.value = v;
                break;
            }
            case FieldKind::Enum: {
                std::string names;
                for (auto& n : info.enumNames) names += std::string(names.empty() ? "" : ", ") + n;
                if (j.is_string()) {
                    std::string s = j.get<std::string>();
                    // A name is stored as its position: with the names {"Low", "High"}, "High"
                    // gives 1, and so does the number 1, while 2 is refused.
                    for (size_t i = 0; i < info.enumNames.size(); ++i)
                        if (info.enumNames[i] == s) f.value = int(i);
                    // Relies on the value starting out as something other than an int, so that it
                    // holds one only after a name has matched.
                    if (!std::holds_alternative<int>(f.value)) fail(p, "one of " + names);
                } else if (j.is_number_unsigned() && j.get<uint64_t>() < info.enumNames.size()) {
                    f.value = int(j.get<uint64_t>());
                } else {
                    fail(p, "one of " + names);
                }
                break;
            }
        }
        return f;
    }

    // Makes nothing live: it pairs the class's description with the values to set. The result
    // points at the registry's ClassInfo and at its fields, so the registry must outlive the
    // SceneData.
    SceneData::BehaviourData behaviour(const json& j, const std::string& p) {
        onlyKeys(j, p, {"class", "fields"});
        if (!j.contains("class")) fail(ptr(p, "class"), "a behaviour class name");
        std::string cls = string(j["class"], ptr(p, "class"));
        const ClassInfo* info = registry.find(cls);
        if (!info) fail(ptr(p, "class"), "a known behaviour class, not '" + shownName(cls) + "'");
        SceneData::BehaviourData b{info, {}};
        if (j.contains("fields")) {
            const json& fs = j["fields"];
            std::string fp = ptr(p, "fields");
            if (!fs.is_object()) fail(fp, "an object of editor values");
            // json keeps an object's keys sorted, so the fields are stored, and later set, in
            // alphabetical order, not in the order of the file. A field left out gets no entry and
            // is not touched by instantiateScene.
            for (auto it = fs.begin(); it != fs.end(); ++it) {
                const FieldInfo* fi = info->field(it.key());
                if (!fi) fail(ptr(fp, it.key()), "an editor field of " + cls + ", not '" + shownName(it.key()) + "'");
                b.fields.push_back(field(*fi, it.value(), ptr(fp, it.key())));
            }
        }
        return b;
    }

    // Reads one object and then, recursively, its children. `parent` is an index into
    // scene.objects, or -1 at the top. Since an object is appended before its children are read, a
    // parent's index is smaller than its children's, and instantiateScene can look parents up
    // while it is still creating.
    void object(const json& j, const std::string& p, int parent, int level) {
        // Top-level objects are level 0, so level 64 is the deepest accepted. This is tested
        // before anything else is read, which bounds the recursion.
        if (level > kMaxChildLevels)
            fail(p, "at most " + std::to_string(kMaxChildLevels) + " levels of children");
        onlyKeys(j, p, objectKeys());
        SceneData::ObjectDef o;
        if (!j.contains("name")) fail(ptr(p, "name"), "the object's name");
        o.name = string(j["name"], ptr(p, "name"));
        // The name doubles as the id, so two objects may share a name only if at least one of them
        // gives an id of its own.
        o.id = j.contains("id") ? string(j["id"], ptr(p, "id")) : o.name;
        if (!ids.insert(o.id).second)
            fail(ptr(p, j.contains("id") ? "id" : "name"), "a unique object id, '" + shownName(o.id) + "' is used twice");
        o.parent = parent;
        if (j.contains("tag")) o.tag = string(j["tag"], ptr(p, "tag"));
        if (j.contains("active")) o.active = boolean(j["active"], ptr(p, "active"));
        if (j.contains("persistent")) o.persistent = boolean(j["persistent"], ptr(p, "persistent"));
        if (j.contains("position")) o.position = vec3(j["position"], ptr(p, "position"));
        if (j.contains("rotation")) o.rotation = number(j["rotation"], ptr(p, "rotation"));
        if (j.contains("scale")) o.scale = vec3(j["scale"], ptr(p, "scale"));
        // vec3 filled the missing z with 0, which would flatten the object in depth.
        if (j.contains("scale") && j["scale"].size() == 2) o.scale.z = 1;
        // Both figures are upper bounds that leave rotation out, as turning can't take a child
        // further away than this. A parent at (3, 4) with scale 2 has reach 5; its child at (0,
        // 10) gets 5 + 2 * 10 = 25.
        const float parentReach = parent >= 0 ? reach[size_t(parent)] : 0;
        const float parentScale = parent >= 0 ? scaled[size_t(parent)] : 1;
        reach.push_back(parentReach + parentScale * std::hypot(o.position.x, o.position.y));
        // The larger axis counts, by size and not by sign, so a mirrored scale of -3 counts as 3.
        scaled.push_back(parentScale * std::max(std::abs(o.scale.x), std::abs(o.scale.y)));
        // Written as "not within" because a huge position can overflow to infinity, and infinity
        // times a scale of 0 is NaN; both are refused this way. The parent has passed the same
        // test, so its share of the sum is finite.
        if (!(reach.back() <= kMaxReach) || std::abs(o.position.z) > kMaxReach)
            fail(ptr(p, "position"), "a position within 10000 world units of the middle, with its parents'");
        if (!(scaled.back() <= kMaxScale) || std::abs(o.scale.z) > kMaxScale)
            fail(ptr(p, "scale"), "a scale of at most 100, times its parents'");
        // The place this object will take, fixed before it is appended: reading components and
        // behaviours adds no objects. The button reader works out the same number for its
        // bindings.
        size_t index = scene.objects.size();
        forEachComponent([&](const char* key, auto member) {
            // emplace() creates the component with its defaults and the reader overwrites what the
            // file gives. Components are read in forEachComponent's order, whatever the order of
            // the keys.
            if (j.contains(key)) read(j[key], ptr(p, key), o, (o.*member).emplace());
        });
        if (j.contains("behaviours")) {
            const json& bs = j["behaviours"];
            if (!bs.is_array()) fail(ptr(p, "behaviours"), "an array of behaviours");
            for (size_t i = 0; i < bs.size(); ++i) o.behaviours.push_back(behaviour(bs[i], ptr(ptr(p, "behaviours"), i)));
        }
        // Must come before the children, which are appended behind it and refer to it by `index`.
        // `o` has been moved from after this line.
        scene.objects.push_back(std::move(o));
        if (j.contains("children")) {
            const json& cs = j["children"];
            if (!cs.is_array()) fail(ptr(p, "children"), "an array of objects");
            for (size_t i = 0; i < cs.size(); ++i) object(cs[i], ptr(ptr(p, "children"), i), int(index), level + 1);
        }
    }

    // Runs once, after the last object. References are checked first, then button bindings, so
    // with a fault in each it is the reference that gets reported.
    void finish() {
        for (auto& r : refs)
            if (!r.id.empty() && !ids.count(r.id)) fail(r.pointer, "the id of an object in this scene, not '" + shownName(r.id) + "'");
        for (auto& b : bindings) {
            // The button is there for certain, as the entry was recorded by its own reader.
            const Binding& bind = scene.objects[b.object].button->onClick[b.binding];
            const SceneData::ObjectDef* target = nullptr;
            for (auto& o : scene.objects)
                if (o.id == bind.targetId) target = &o;
            if (!target) fail(ptr(b.pointer, "target"), "the id of an object in this scene, not '" + shownName(bind.targetId) + "'");
            const MethodInfo* found = nullptr;
            // Looks through all the target's behaviours without stopping, so if several have the
            // method, the last one decides below whether an argument is expected.
            for (auto& bd : target->behaviours)
                if (auto* m = bd.cls->method(bind.method)) found = m;
            if (!found)
                fail(ptr(b.pointer, "method"),
                     "a method of a behaviour on '" + shownName(bind.targetId) + "', not '" + shownName(bind.method) + "'");
            // The two must agree in both directions: an argument for a method that takes none is
            // refused just like a missing one.
            if (found->takesString != bind.hasArg)
                fail(ptr(b.pointer, found->takesString ? "arg" : "arg"),
                     found->takesString ? "a string \"arg\" for " + bind.method : "no \"arg\": " + bind.method + " takes none");
        }
    }
};

}  // namespace

// Judges the text alone and does not look at the disk. Backslashes and colons are refused because
// on Windows they separate folders and name drives, and a NUL because it would cut the path short
// in a C file call.
bool safeAssetPath(const std::string& p) {
    if (p.empty() || p.front() == '/' || p.find('\\') != std::string::npos || p.find('\0') != std::string::npos ||
        p.find(':') != std::string::npos)
        return false;
    for (size_t at = 0; at < p.size();) {
        // Without a further slash find() gives npos, which min() turns into the end of the text.
        // Parts are compared whole: "a..b" passes, while "a/../b" and "a//b" (an empty part) do
        // not.
        size_t end = std::min(p.find('/', at), p.size());
        std::string part = p.substr(at, end - at);
        if (part.empty() || part == "." || part == "..") return false;
        at = end + 1;
    }
    return true;
}

namespace {
// One map for the whole program, created on first use and keyed by the assets folder exactly as
// spelled, so "assets" and "./assets" are separate entries. Nothing here locks it.
std::map<std::string, ArtKnown>& artAnswers() {
    static std::map<std::string, ArtKnown> answers;
    return answers;
}
}  // namespace

// An empty function takes the entry out again, and artExists goes back to looking for the file.
void setArtKnown(const std::string& assetsDir, ArtKnown known) {
    if (known)
        artAnswers()[assetsDir] = std::move(known);
    else
        artAnswers().erase(assetsDir);
}

bool artExists(const std::string& assetsDir, const std::string& key) {
    auto it = artAnswers().find(assetsDir);
    // An installed answer is final: a "no" from it is not checked against the disk.
    if (it != artAnswers().end()) return it->second(key);
    return fileReadable(assetsDir + "/art/" + key + ".svg");
}

// Gives the whole scene or the first fault, never a part of a scene. displayName is not opened; it
// labels messages and is kept as the scene's file.
std::variant<SceneData, SceneError> parseSceneText(const std::string& text, const std::string& displayName,
                                                   const std::string& assetsDir, const Registry& registry) {
    // Filled by position: the two references, then an empty value for each remaining member in the
    // order Parser declares them.
    Parser parser{assetsDir, registry, {}, {}, {}, {}, {}, {}};
    parser.scene.file = displayName;
    loadStrings(assetsDir);  // the tables label keys are checked against
    try {
        json root = parseJson(text);
        onlyKeys(root, "", {"name", "backdrop", "objects"});
        if (root.contains("name")) parser.scene.name = string(root["name"], "/name");
        if (root.contains("backdrop")) parser.scene.backdrop = color(root["backdrop"], "/backdrop");
        if (!root.contains("objects") || !root["objects"].is_array()) fail("/objects", "an array of objects");
        for (size_t i = 0; i < root["objects"].size(); ++i) parser.object(root["objects"][i], ptr("/objects", i), -1, 0);
        parser.finish();
    } catch (const Fail& f) {
        // Only Fail is turned into a result here; an exception of another type passes on to the
        // caller.
        return SceneError{errorLine(displayName, f)};
    }
    // A member is not moved out by itself on return as a local would be, so without the move the
    // whole scene would be copied.
    return std::move(parser.scene);
}

// A file that can't be read gives a message of the same form as a fault inside it, with "/" for
// the place, so callers handle both alike.
std::variant<SceneData, SceneError> parseSceneFile(const std::string& path, const std::string& assetsDir,
                                                   const Registry& registry) {
    std::string why;
    auto text = readFile(path, FileKind::Scene, &why);
    if (!text) return SceneError{path + ": /: expected a readable scene file; this one " + why};
    return parseSceneText(*text, path, assetsDir, registry);
}

// Faults are kept just like scenes, so a file changed on disk after its first use is not read
// again through this cache. The registry is not part of the key: the entry reflects the one passed
// on the first call for that path and folder.
const std::variant<SceneData, SceneError>& SceneCache::get(const std::string& path, const std::string& assetsDir,
                                                           const Registry& registry) {
    auto key = std::make_pair(path, assetsDir);
    auto it = checked_.find(key);
    if (it == checked_.end()) it = checked_.emplace(key, parseSceneFile(path, assetsDir, registry)).first;
    return it->second;
}

// No value means success; otherwise the message is returned and also kept for missing(). The old
// table is dropped first, so after a failure no index has a file.
std::optional<std::string> SceneLibrary::loadIndex() {
    files_.clear();
    indexError_.reset();
    std::string path = assetsDir_ + "/scenes/index.json";
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return std::nullopt;  // a tree without scenes (tests) is fine
    // Checked like a scene file, and whole: a bad table leaves no scene at all.
    std::map<int, std::string> files;
    try {
        std::string why;
        auto text = readFile(path, FileKind::SceneIndex, &why);
        if (!text) fail("/", "a readable index of scene files; this one " + why);
        json j = parseJson(*text);
        onlyKeys(j, "", {"scenes"});
        if (!j.contains("scenes") || !j["scenes"].is_array()) fail("/scenes", "an array of scene files by build index");
        const json& s = j["scenes"];
        for (size_t i = 0; i < s.size(); ++i) {
            // A null holds a build index without a scene: ["a.json", null, "b.json"] fills indices
            // 0 and 2 and leaves 1 out.
            if (s[i].is_null()) continue;
            std::string p = ptr("/scenes", i);
            if (!s[i].is_string() || !safeAssetPath(s[i].get<std::string>()))
                fail(p, "a scene file name inside scenes/, or null");
            std::string file = assetsDir_ + "/scenes/" + s[i].get<std::string>();
            // The folder test is separate, so the name of a folder is refused whatever the read
            // test says of it. It uses the error-code form, which reports trouble without throwing
            // something the catch below would miss.
            if (!fileReadable(file) || std::filesystem::is_directory(file, ec))
                fail(p, "an existing scene file scenes/" + shownName(s[i].get<std::string>()));
            files[int(i)] = file;
        }
    } catch (const Fail& f) {
        indexError_ = errorLine(path, f);
        return indexError_;
    }
    // Put in place only now that every entry has passed.
    files_ = std::move(files);
    return std::nullopt;
}

// If the index itself failed to load, that fault explains the absence better than the number does,
// so it comes first.
std::string SceneLibrary::missing(int index) const {
    return indexError_ ? *indexError_ : "no scene at build index " + std::to_string(index);
}

std::optional<std::string> SceneLibrary::fileFor(int index) const {
    auto it = files_.find(index);
    if (it == files_.end()) return std::nullopt;
    return it->second;
}

std::vector<int> SceneLibrary::indices() const {
    std::vector<int> out;
    for (auto& [i, f] : files_) out.push_back(i);
    return out;
}

// Adds or replaces one entry without the checks of loadIndex, which empties the table, so entries
// set here must come after it.
void SceneLibrary::setFile(int index, std::string path) { files_[index] = std::move(path); }

void instantiateScene(Engine& engine, const SceneData& scene) {
    engine.core().setSceneInfo(-1, scene.name, scene.backdrop);
    // Parallel to scene.objects: made[i] is the live object for definition i, which lets every
    // later pass go from one to the other by index.
    std::vector<Obj> made;
    made.reserve(scene.objects.size());
    // Usable only after the creation loop, when `made` is complete. An empty or unknown id gives
    // an empty handle, which is how a null reference reaches a field.
    auto byId = [&](const std::string& id) -> Obj {
        for (size_t i = 0; i < scene.objects.size(); ++i)
            if (scene.objects[i].id == id) return made[i];
        return {};
    };
    for (auto& def : scene.objects) {
        Obj parent = def.parent >= 0 ? made[size_t(def.parent)] : Obj{};
        Obj o = engine.create(def.name, parent);
        auto* d = o.data();
        d->id = def.id;
        d->tag = def.tag;
        d->activeSelf = def.active;
        d->localPos = def.position;
        d->localRot = normalizeDegrees(def.rotation);
        d->localScale = def.scale;
        // Copies all the components in one go through the base that definition and live object
        // share. The label's text has to be set after this, or the copy would overwrite it.
        static_cast<Components&>(*d) = def;
        // The key is translated at each instantiation and not when parsing, so a cached scene
        // picks up what tr() gives at the time.
        if (d->label && !d->label->key.empty()) d->label->text = tr(d->label->key);
        made.push_back(o);
    }
    // Behaviours are made only when every object exists, so references resolve.
    std::vector<std::pair<Obj, const SceneData::BehaviourData*>> todo;
    for (size_t i = 0; i < scene.objects.size(); ++i) {
        auto& def = scene.objects[i];
        auto* d = made[i].data();
        if (d->button)
            for (auto& b : d->button->onClick) {
                Obj t = byId(b.targetId);
                // The target is stored as index and generation, the two parts of its handle, in
                // place of the id from the file. Only the live copy is changed; the SceneData
                // keeps its ids.
                b.targetIndex = t.index();
                b.targetGen = t.generation();
            }
        if (def.persistent) made[i].keepAcrossLoads();
        for (auto& bd : def.behaviours) todo.emplace_back(made[i], &bd);
    }
    for (auto& [o, bd] : todo) {
        // Attached asleep: no awake runs before every field of the scene is set.
        Behaviour* b = engine.core().attach(o, *bd->cls, false);
        for (auto& f : bd->fields) {
            if (f.info->kind == FieldKind::Object) {
                f.info->set(*b, byId(f.refIds[0]));
            } else if (f.info->kind == FieldKind::ObjectList) {
                std::vector<Obj> list;
                // Empty ids are added as empty handles, so the list keeps the length and order it
                // has in the file.
                for (auto& id : f.refIds) list.push_back(byId(id));
                f.info->set(*b, list);
            } else {
                f.info->set(*b, f.value);
            }
        }
    }
    // Only top-level objects are passed to wake, in the order they were created, and only now that
    // every field of every behaviour is set.
    for (size_t i = 0; i < scene.objects.size(); ++i)
        if (scene.objects[i].parent < 0) engine.core().wake(made[i]);
    for (size_t i = 0; i < scene.objects.size(); ++i) {
        // Waking may have run behaviour code, so the data is fetched afresh and tested for null,
        // which the passes before did not need.
        auto* d = made[i].data();
        if (d && d->animation && !d->animation->defaultClip.empty()) made[i].playAnimation(d->animation->defaultClip);
        // A sound starts only if the object is active at this point, after waking; the default
        // animation above is started either way.
        if (d && d->sound && d->sound->playOnStart && made[i].active()) made[i].playSound();
    }
}

}  // namespace th
