#pragma once
// Scene files: one JSON file per scene, and assets/scenes/index.json mapping
// build indices to files. A file is checked whole before anything is created,
// so a bad scene never half-loads. Every fault is one line:
//   <file>: <json pointer>: <what was expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "behaviour.h"
#include "components.h"
#include "math.h"

namespace th {

class Engine;

// A scene file after checking, ready to instantiate.
struct SceneData {
    struct Field {
        const FieldInfo* info;
        FieldValue value;                 // object references resolved at instantiation
        std::vector<std::string> refIds;  // for Object / ObjectList fields
    };
    struct BehaviourData {
        const ClassInfo* cls;
        std::vector<Field> fields;
    };
    struct ObjectDef : Components {  // the components as the file gives them
        std::string id, name, tag;
        bool active = true;
        bool persistent = false;
        Vec3 position{};
        float rotation = 0;
        Vec3 scale{1, 1, 1};
        int parent = -1;  // index into objects
        std::vector<BehaviourData> behaviours;
    };
    std::string file;
    std::string name;
    Color backdrop{0.85f, 0.93f, 1, 1};
    std::vector<ObjectDef> objects;  // scene order: parents before children
    std::vector<std::string> artKeys;  // every art key the scene uses
};

struct SceneError {
    std::string message;  // one line
};

// Parses and checks one scene file.
std::variant<SceneData, SceneError> parseSceneFile(const std::string& path, const std::string& assetsDir,
                                                   const Registry& registry);
std::variant<SceneData, SceneError> parseSceneText(const std::string& text, const std::string& displayName,
                                                   const std::string& assetsDir, const Registry& registry);

// True when a relative asset path stays inside the assets folder.
bool safeAssetPath(const std::string& p);

// Whether a scene may name art KEY. By default its SVG source must be in
// assetsDir/art/ (the art cook fails on a missing one). A build that carries
// only the cooked atlas (the page) answers from the atlas's keys instead, set
// before any scene of that folder is read; an empty answer goes back to the
// sources.
using ArtKnown = std::function<bool(const std::string& key)>;
void setArtKnown(const std::string& assetsDir, ArtKnown known);
bool artExists(const std::string& assetsDir, const std::string& key);

// Scene files checked once and kept, shared by engines made one after another
// (the fuzzers make one an input). The files must not change while it is used.
class SceneCache {
public:
    const std::variant<SceneData, SceneError>& get(const std::string& path, const std::string& assetsDir,
                                                   const Registry& registry);

private:
    std::map<std::pair<std::string, std::string>, std::variant<SceneData, SceneError>> checked_;
};

class SceneLibrary {
public:
    explicit SceneLibrary(std::string assetsDir) : assetsDir_(std::move(assetsDir)) {}
    // The build table; an error line when the index file itself is bad (then
    // the table is empty, and that line is what a load of any index reports).
    std::optional<std::string> loadIndex();
    // Why there is no scene at this index, as a load reports it.
    std::string missing(int index) const;
    const std::string& assetsDir() const { return assetsDir_; }
    std::optional<std::string> fileFor(int index) const;  // full path
    int count() const { return int(files_.size()); }
    std::vector<int> indices() const;  // every build index with a scene, in order
    // Overrides the table (tests and tools).
    void setFile(int index, std::string path);

private:
    std::string assetsDir_;
    std::map<int, std::string> files_;
    std::optional<std::string> indexError_;
};

// Creates the scene's objects in the engine (the previous scene already gone).
void instantiateScene(Engine& engine, const SceneData& scene);

}  // namespace th
