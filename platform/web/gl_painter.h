#pragma once
// Draws the engine's scene with WebGL 1 (GLES2): a frame's quads gathered into
// one vertex buffer and drawn in runs of one texture, straight-alpha blending
// as on the desktop, the atlas pages uploaded on first use once the browser
// has decoded them, text from the shared font rasteriser.
#include "layer.h"
#include <GLES2/gl2.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "../engine.h"
#include "../render/atlas_index.h"
#include "../render/font.h"
#include "../render/overlay.h"
#include "../render/scene_draw.h"
#include "../render/view.h"

namespace th::web {

// Asks the browser for the atlas pages the scene draws now on screen, before
// there is a painter: they are fetched and decoded while the page makes its
// WebGL context.
void askForPages(Engine& e, const render::AtlasIndex& atlas);

class GlPainter : render::SceneSink, public render::Overlay {
public:
    GlPainter(const render::AtlasIndex& atlas, const std::string& fontRegular, const std::string& fontBold,
              const std::string& scriptFonts);
    ~GlPainter() override;
    bool ok() const { return program_ != 0; }
    const std::string& error() const { return error_; }
    // After the browser gives back a lost WebGL context: every texture and
    // buffer of the old one is gone, so all are made again (the atlas pages
    // from the files the page holds, as each is next drawn).
    void contextRestored();
    // The atlas pages held as textures now, by file (for tests).
    std::string heldPages() const;

    // Starts a frame: the scene into the viewport of a target of targetW x targetH pixels.
    void drawScene(Engine& e, const render::Viewport& v, int targetW, int targetH);
    void fillRect(const render::RectF& r, render::Rgba8 c) override;
    void fillRoundRect(const render::RectF& r, float radius, render::Rgba8 c) override;
    float text(const std::string& s, float cx, float cy, int px, render::Rgba8 c, bool bold = false) override;
    // Draws the frame (the whole target cleared first) and frees text not drawn
    // since the last drawn frame. False, with nothing drawn, when an atlas page
    // the frame needs is still on its way: the canvas keeps its last picture.
    bool endFrame();

private:
    struct Vertex {
        float x, y, u, v;
        unsigned char rgba[4];
    };
    struct TextTex {
        GLuint tex = 0;
        int w = 0, h = 0;
        bool used = true, tooLarge = false;
    };
    void artQuad(int page, const Affine& m, float x0, float y0, float x1, float y1, float u0, float vt, float u1,
                 float vb, Color c) override;
    bool label(const std::string& text, int px, float unitsPerPx, const Affine& world, Color c) override;
    void fill(Color c) override;
    void quad(GLuint tex, const Vec2 p[4], const Vec2 t[4], render::Rgba8 c);
    void makeGl();
    void freeUnneeded(Engine& e);
    void useTexture(GLuint tex);
    GLuint pageTexture(int page);
    const TextTex* textTexture(const std::string& s, int px, bool bold, bool* tooLarge = nullptr);

    const render::AtlasIndex& atlas_;
    render::GameFonts fonts_;
    render::SceneDraw scene_;
    Engine* engine_ = nullptr;
    const render::Viewport* view_ = nullptr;
    std::vector<GLuint> pages_;
    std::set<int> failedPages_;
    std::map<std::tuple<std::string, int, bool, std::string>, TextTex> texts_;  // text, px, bold, script font
    GLuint white_ = 0, program_ = 0, buffer_ = 0;
    GLint uTarget_ = -1;
    int targetW_ = 1, targetH_ = 1;
    struct Batch {
        GLuint tex;
        size_t first;  // its first vertex
    };
    std::vector<Vertex> verts_;
    std::vector<Batch> batches_;
    render::Rgba8 backdrop_{};
    bool waiting_ = false;
    uint64_t loads_ = 0;  // the engine's scene loads when pages were last freed
    std::string error_;
};

}  // namespace th::web
