// Offscreen frames: SDL's software renderer on a plain surface, with the
// window's own drawing code. Needs no display.
#include <SDL.h>

#include <memory>

#include "painter.h"
#include "sdl_app.h"
#include "../engine_internal.h"

#include <stb/stb_image_write.h>

namespace th::sdl {

// The surface, renderer and atlas textures are released by hand in ~Screenshots, in an order that
// matters. ok turns true only once every part exists, and draw refuses to run before that.
struct Screenshots::Impl {
    Impl(int w_, int h_) : w(w_), h(h_) {}
    int w, h;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* ren = nullptr;
    Atlas atlas;
    std::unique_ptr<TextCache> text;
    std::unique_ptr<Painter> painter;
    std::string error;
    bool ok = false;
    std::vector<unsigned char> rgba;
};

// A failure does not throw: the constructor returns early with the reason in error and ok still
// false, and the members not yet made stay null.
Screenshots::Screenshots(const std::string& assetsDir, int width, int height, const std::string& atlasDir)
    : impl_(new Impl(std::max(16, width), std::max(16, height))) {
    Impl& m = *impl_;
    if (m.error = checkFont(fontPath(assetsDir)); !m.error.empty()) return;
    if (!m.atlas.load(atlasDir.empty() ? defaultAtlasDir() : atlasDir, m.error)) return;
    m.surface = SDL_CreateRGBSurfaceWithFormat(0, m.w, m.h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (m.surface) m.ren = SDL_CreateSoftwareRenderer(m.surface);
    // Catches both failures, since without a surface no renderer was tried.
    if (!m.ren) {
        m.error = std::string("screenshots: ") + SDL_GetError();
        return;
    }
    m.text = std::make_unique<TextCache>(m.ren, fontPath(assetsDir), scriptFontsDir(atlasDir));
    m.painter = std::make_unique<Painter>(m.ren, m.atlas, *m.text);
    m.ok = true;
}

Screenshots::~Screenshots() {
    // The painter was built on the text cache and the atlas, so it goes first. The cache destroys
    // its own textures, which needs a live renderer, and the renderer draws into the surface, so
    // that is freed last.
    impl_->painter.reset();
    impl_->text.reset();
    impl_->atlas.releaseTextures();  // textures go before their renderer
    if (impl_->ren) SDL_DestroyRenderer(impl_->ren);
    if (impl_->surface) SDL_FreeSurface(impl_->surface);
    delete impl_;
}

bool Screenshots::ok() const { return impl_->ok; }
const std::string& Screenshots::error() const { return impl_->error; }
const std::vector<unsigned char>& Screenshots::pixels() const { return impl_->rgba; }

void Screenshots::setFullRedraw(bool on) {
    // There is no painter when construction failed, and the call then does nothing.
    if (impl_->painter) impl_->painter->setFullRedraw(on);
}

void Screenshots::setPlain(bool on) {
    if (impl_->painter) impl_->painter->setPlain(on);
}

long Screenshots::pixelsDrawn() const { return impl_->painter ? impl_->painter->lastPixelsDrawn() : 0; }

bool Screenshots::draw(Engine& engine) {
    Impl& m = *impl_;
    if (!m.ok) return false;
    m.painter->drawScene(engine, fitViewport(m.w, m.h));
    m.painter->finish();
    // SDL may queue draw commands; flushing puts them into the surface before its pixels are read
    // below.
    SDL_RenderFlush(m.ren);
    m.painter->endFrame();
    if (!m.text->error().empty() && m.error.empty()) engine.log().warn(m.text->error());
    m.rgba.resize(size_t(m.w) * size_t(m.h) * 4);
    SDL_LockSurface(m.surface);
    // Surface rows may be padded, so they are stepped by pitch, while the output is packed at w *
    // 4 bytes a row. A pixel 0xFF336699 becomes the bytes 33 66 99 FF.
    for (int y = 0; y < m.h; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(static_cast<const unsigned char*>(m.surface->pixels) +
                                                      size_t(y) * size_t(m.surface->pitch));
        unsigned char* out = m.rgba.data() + size_t(y) * size_t(m.w) * 4;
        for (int x = 0; x < m.w; ++x) {
            uint32_t p = row[x];
            out[4 * x] = (p >> 16) & 255;
            out[4 * x + 1] = (p >> 8) & 255;
            out[4 * x + 2] = p & 255;
            // The frame is written opaque, whatever alpha drawing left in the surface.
            out[4 * x + 3] = 255;
        }
    }
    SDL_UnlockSurface(m.surface);
    return true;
}

bool Screenshots::write(Engine& engine, const std::string& pngPath) {
    Impl& m = *impl_;
    if (!draw(engine)) return false;
    if (!stbi_write_png(pngPath.c_str(), m.w, m.h, 4, m.rgba.data(), m.w * 4)) {
        // ok stays true after a failed write, so a later call can still draw and try another path.
        m.error = pngPath + ": cannot write the PNG file";
        return false;
    }
    return true;
}

}  // namespace th::sdl
