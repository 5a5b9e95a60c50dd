// What the painter hands a draw sink (the bench records it for its bare SDL2
// replay) draws, replayed mesh by mesh the plain way, the very pixels the
// painter drew: every mesh, texture and label picture is in it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <vector>

#include "app/register.h"
#include "autoplay/player.h"
#include "platform/harness/harness.h"
#include "platform/sdl/painter.h"

namespace {

// Keeps the last frame it was told, with a texture for each label picture.
class Keeper : public th::sdl::DrawSink {
public:
    struct Mesh {
        uint64_t texId;
        SDL_Texture* picture;  // a label's, made here; else null
        std::vector<SDL_Vertex> verts;
        std::vector<int> indices;
    };
    explicit Keeper(SDL_Renderer* r) : r_(r) {}
    ~Keeper() override { drop(); }

    void frame(const th::sdl::DrawnFrame& f) override {
        drop();
        backdrop = f.backdrop;
        for (size_t i = 0; i < f.meshes.size(); ++i) {
            const auto& m = f.meshes[i];
            Mesh k{m.texId, nullptr, {f.meshes.vertices(i), f.meshes.vertices(i) + m.verts}, {}};
            for (int j = 0; j < m.indices; ++j) k.indices.push_back(f.meshes.index(i, j));
            if (m.texId && !th::sdl::MeshList::isPage(m.texId) && f.pictures[i]) {
                k.picture = SDL_CreateTextureFromSurface(r_, const_cast<SDL_Surface*>(f.pictures[i]));
                SDL_SetTextureBlendMode(k.picture, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(k.picture, SDL_ScaleModeLinear);
                ++labels;
            }
            meshes.push_back(std::move(k));
        }
    }
    void drop() {
        for (auto& m : meshes) SDL_DestroyTexture(m.picture);
        meshes.clear();
    }

    SDL_Color backdrop{};
    std::vector<Mesh> meshes;
    int labels = 0;

private:
    SDL_Renderer* r_;
};

TEST(DrawSink, ReplayedMeshByMeshItDrawsWhatThePainterDrew) {
    constexpr int W = 640, H = 360;  // 16:9: the view is the whole target
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* ren = SDL_CreateSoftwareRenderer(surf);
    ASSERT_TRUE(ren);
    th::sdl::Atlas atlas;
    std::string err;
    ASSERT_TRUE(atlas.load(th::sdl::defaultAtlasDir(), err)) << err;
    {
        th::sdl::TextCache text(ren, th::sdl::fontPath(th::defaultAssetsDir()));
        th::sdl::Painter painter(ren, atlas, text);
        painter.setPlain(true);  // every draw the plain mesh the sink is told
        Keeper keeper(ren);
        painter.setSink(&keeper);

        th::Registry reg;
        registerGame(reg);
        th::Harness::Options o;
        o.scene = 0;  // the menu: art, the title label, particles
        th::Harness h(reg, o);
        autoplay::Player player(h.engine());
        auto pixels = [&] {
            SDL_RenderFlush(ren);
            auto* p = static_cast<const uint32_t*>(surf->pixels);
            return std::vector<uint32_t>(p, p + size_t(surf->pitch / 4) * H);
        };
        for (int f = 1; f <= 180; ++f) {
            player.beforeFrame();
            h.frames(1);
            painter.drawScene(h.engine(), th::sdl::fitViewport(W, H));
            painter.finish();
            if (f % 60 == 1) {
                std::vector<uint32_t> drawn = pixels();
                SDL_SetRenderDrawBlendMode(ren, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(ren, keeper.backdrop.r, keeper.backdrop.g, keeper.backdrop.b, 255);
                SDL_RenderClear(ren);
                SDL_SetRenderDrawBlendMode(ren, SDL_BLENDMODE_BLEND);
                for (auto& m : keeper.meshes) {
                    SDL_Texture* tex = th::sdl::MeshList::isPage(m.texId) ? atlas.texture(ren, int(m.texId) - 1) : m.picture;
                    ASSERT_TRUE(m.texId == 0 || tex) << "frame " << f << ": no texture for " << m.texId;
                    SDL_RenderGeometry(ren, tex, m.verts.data(), int(m.verts.size()), m.indices.data(),
                                       int(m.indices.size()));
                }
                EXPECT_TRUE(pixels() == drawn) << "frame " << f << ": the replay differs";
            }
            painter.endFrame();
        }
        EXPECT_GT(keeper.labels, 0) << "the title's picture was handed over";
        painter.setSink(nullptr);
    }
    atlas.releaseTextures();
    SDL_DestroyRenderer(ren);
    SDL_FreeSurface(surf);
}

}  // namespace
