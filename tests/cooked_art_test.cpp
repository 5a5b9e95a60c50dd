// A build that carries the cooked atlas and none of the art's sources (the
// page): the loader asks the atlas which art exists, the real scenes load as
// they do beside their sources, and art the atlas lacks fails as a missing
// source does.
#include <gtest/gtest.h>

#ifdef TH_HAVE_SDL
#include <unistd.h>

#include <filesystem>
#include <string>
#include <variant>

#include "platform/render/atlas_index.h"
#include "platform/scene_loader.h"
#include "platform/sdl/atlas.h"
#include "support/game_test.h"

namespace {

namespace fs = std::filesystem;

// The game's assets without art/, answered from the atlas the build cooked.
class CookedArt : public support::GameTest {
protected:
    std::string dir = (fs::temp_directory_path() / ("th-cooked-art-" + std::to_string(::getpid()))).string();
    th::render::AtlasIndex atlas;

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (auto& e : fs::directory_iterator(th::defaultAssetsDir()))
            if (e.path().filename() != "art") fs::copy(e.path(), dir / e.path().filename(), fs::copy_options::recursive);
        std::string why;
        ASSERT_TRUE(atlas.load(th::sdl::defaultAtlasDir(), why, false)) << why;
        th::setArtKnown(dir, [this](const std::string& key) { return atlas.find(key) != nullptr; });
    }
    void TearDown() override {
        h.reset();
        th::setArtKnown(dir, {});
        fs::remove_all(dir);
    }

    std::string error(const std::string& text, const std::string& assetsDir) {
        auto r = th::parseSceneText(text, "t.json", assetsDir, reg);
        auto* e = std::get_if<th::SceneError>(&r);
        return e ? e->message : "";
    }
};

TEST_F(CookedArt, EveryRealSceneAndTheCornerLoadFromTheAtlasAlone) {
    th::Harness::Options o;
    o.scene = -1;
    o.assetsDir = dir;
    start(o);
    std::string why;
    EXPECT_TRUE(corner::install(e(), corner::Settings{}, &why, 1)) << why;
    ASSERT_GT(e().scenes().count(), 1);
    for (int i : e().scenes().indices()) {
        try {
            h->load(i);
        } catch (const std::exception& x) {
            ADD_FAILURE() << "scene " << i << ": " << x.what();
        }
    }
    // The sources really are absent: without the atlas's answer the menu fails.
    th::setArtKnown(dir, {});
    try {
        h->load(0);
        ADD_FAILURE() << "the menu loaded with no art sources and no atlas to ask";
    } catch (const std::exception& x) {
        EXPECT_NE(std::string(x.what()).find(": expected an existing asset art/"), std::string::npos) << x.what();
    }
}

TEST_F(CookedArt, ArtTheAtlasLacksFailsInTheWordsOfAMissingSource) {
    ASSERT_NE(atlas.find("break/bear"), nullptr);
    struct Bad {
        const char* text;
        const char* error;
    } cases[] = {
        {R"({"objects": [{"name": "a", "sprite": {"art": "fx/none"}}]})",
         "t.json: /objects/0/sprite/art: expected an existing asset art/fx/none.svg"},
        {R"({"objects": [{"name": "a", "sprite": {"art": "break/bear"},
             "animation": {"clips": [{"name": "c", "frames": ["break/bear", "break/nobody"]}]}}]})",
         "t.json: /objects/0/animation/clips/0/frames/1: expected an existing asset art/break/nobody.svg"},
    };
    for (const Bad& c : cases) {
        EXPECT_EQ(error(c.text, dir), c.error);
        EXPECT_EQ(error(c.text, th::defaultAssetsDir()), c.error);  // beside the sources
    }
    EXPECT_EQ(error(R"({"objects": [{"name": "a", "sprite": {"art": "break/bear"}}]})", dir), "");
}

}  // namespace
#endif
