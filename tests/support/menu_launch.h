#pragma once
// A fresh launch of the game on the main menu, for the menu and services
// tests: the process-wide state forgotten, the real menu scene file loaded
// through the harness, and fake audio and advert backends that remember what
// they were asked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/register.h"
#include "platform/engine.h"
#include "platform/harness/harness.h"
#include "game_test.h"
#include "shared/services/bg_sound_controller.h"
#include "shared/services/game_manager.h"
#include "shared/services/ts_ads_manager.h"

namespace menutest {

// Sounds as the audio device would hear them.
struct FakeAudio : th::AudioBackend {
    struct Play {
        std::string clip;
        double at;
    };
    th::Engine* engine = nullptr;
    std::vector<Play> plays;
    std::vector<std::string> stops;
    std::map<unsigned, std::string> voices;
    unsigned next = 1;
    // Starts afresh as the sound of `e`, whose clock stamps each play.
    void hear(th::Engine& e) {
        *this = FakeAudio{};
        engine = &e;
        e.setAudio(this);
    }
    unsigned play(const std::string& clip, float, bool) override {
        plays.push_back({clip, engine ? engine->time() : 0});
        voices[next] = clip;
        return next++;
    }
    void stop(unsigned voice) override { stops.push_back(voices[voice]); }
    int count(const std::string& clip) const {
        int n = 0;
        for (auto& p : plays) n += p.clip == clip;
        return n;
    }
};

// An advert SDK whose video support and readiness a test chooses.
struct FakeAds : th::AdsBackend {
    bool supported = false, ready = false;
    bool videoSupported() override { return supported; }
    bool videoReady() override { return ready; }
};

inline std::string readText(const std::string& path) {
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

inline std::string realMenu() { return readText(th::defaultAssetsDir() + "/scenes/menu.json"); }

// The menu scene with the advert manager's editor values changed.
inline std::string menuWithAds(const nlohmann::json& fields) {
    auto scene = nlohmann::json::parse(realMenu());
    for (auto& o : scene["objects"])
        if (o["name"] == "ads")
            for (auto& [k, v] : fields.items()) o["behaviours"][0]["fields"][k] = v;
    return scene.dump();
}

// An assets folder whose build table the test writes; art and sounds are the
// real ones. Scene 1 can be left out, or be a small stand-in.
class Assets {
public:
    explicit Assets(const std::vector<std::string>& sceneTexts) {
        static std::atomic<int> serial{0};
        dir_ = std::filesystem::temp_directory_path() /
               ("th-menu-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        // A run killed before it cleaned up may have left one of this name (pids come round again).
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "scenes");
        std::filesystem::path real = th::defaultAssetsDir();
        std::filesystem::create_directory_symlink(real / "art", dir_ / "art");
        std::filesystem::create_directory_symlink(real / "sounds", dir_ / "sounds");
        nlohmann::json index = nlohmann::json::array();
        for (size_t i = 0; i < sceneTexts.size(); ++i) {
            std::string name = "scene" + std::to_string(i) + ".json";
            std::ofstream(dir_ / "scenes" / name) << sceneTexts[i];
            index.push_back(name);
        }
        std::ofstream(dir_ / "scenes" / "index.json") << nlohmann::json{{"scenes", index}}.dump();
    }
    ~Assets() { std::filesystem::remove_all(dir_); }
    std::string dir() const { return dir_.string(); }

private:
    std::filesystem::path dir_;
};

// Harness options for a new launch straight onto the real menu, on a screen of
// w x h pixels.
inline th::Harness::Options freshMenu(int w = 1280, int h = 720) {
    th::Harness::Options o;
    o.scene = 0;
    o.width = w;
    o.height = h;
    return o;
}

inline const char* kStandIn = R"({"name": "next", "objects": [{"name": "stand-in"}]})";

class Launch : public support::GameTest {
protected:
    FakeAudio audio;
    FakeAds ads;
    std::unique_ptr<Assets> assets;

    // A new launch on the main menu. With no scene texts it uses the real
    // assets folder; otherwise a folder whose build table holds those scenes.
    void launch(const std::vector<std::string>& scenes = {}, uint64_t seed = 1) {
        h.reset();  // the launch before goes before its files
        assets = scenes.empty() ? nullptr : std::make_unique<Assets>(scenes);
        th::Harness::Options o;
        o.scene = -1;
        o.seed = seed;
        if (assets) o.assetsDir = assets->dir();
        start(o);
        audio.hear(h->engine());
        h->engine().services().setAdsBackend(&ads);
        h->load(0);
    }
    ~Launch() override { h.reset(); }  // before the backends it uses

    int calls(const std::string& op) const {
        int n = 0;
        for (auto& c : h->engine().services().calls()) n += c.op == op;
        return n;
    }
    std::vector<std::string> adCalls() const {
        std::vector<std::string> out;
        for (auto& c : h->engine().services().calls())
            if (c.service == "ads" || c.op == "openUrl" || c.op == "quit") out.push_back(c.op);
        return out;
    }
    std::string arg(const th::RecordedCall& c, const std::string& name) const {
        for (auto& [k, v] : c.args)
            if (k == name) return v;
        return "<none>";
    }
    const th::RecordedCall* last(const std::string& op) const {
        const th::RecordedCall* found = nullptr;
        for (auto& c : h->engine().services().calls())
            if (c.op == op) found = &c;
        return found;
    }
    bool logged(const std::string& text) const {
        for (auto& l : h->engine().log().lines())
            if (l.text.find(text) != std::string::npos) return true;
        return false;
    }
};

}  // namespace menutest
