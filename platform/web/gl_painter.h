#pragma once
// Draws the engine's scene with WebGL 1 (GLES2): quads batched per texture
// into one vertex buffer, straight-alpha blending as on the desktop, the atlas
// pages uploaded on first use, text from the shared font rasteriser.
#if !defined(TH_LAYER_WEB)
#error "platform/web/ is the browser backend: only app/ in the web build includes it"
#endif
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

class GlPainter : render::SceneSink, public render::Overlay {
public:
    GlPainter(const render::AtlasIndex& atlas, const std::string& fontRegular, const std::string& fontBold);
    ~GlPainter() override;
    bool ok() const { return program_ != 0; }
    const std::string& error() const { return error_; }

    // Clears the whole target (targetW x targetH pixels) and draws the scene into the viewport.
    void drawScene(Engine& e, const render::Viewport& v, int targetW, int targetH);
    void fillRect(const render::RectF& r, render::Rgba8 c) override;
    void fillRoundRect(const render::RectF& r, float radius, render::Rgba8 c) override;
    float text(const std::string& s, float cx, float cy, int px, render::Rgba8 c, bool bold = false) override;
    // Sends what is batched and frees text not drawn since the previous call.
    void endFrame();
    int lastBatches() const { return batches_; }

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
    void quad(GLuint tex, const Vec2 p[4], const Vec2 t[4], render::Rgba8 c);
    void flush();
    GLuint pageTexture(int page);
    const TextTex* textTexture(const std::string& s, int px, bool bold);

    const render::AtlasIndex& atlas_;
    render::FontFile regular_, bold_;
    render::SceneDraw scene_;
    Engine* engine_ = nullptr;
    const render::Viewport* view_ = nullptr;
    std::vector<GLuint> pages_;
    std::set<int> failedPages_;
    std::map<std::tuple<std::string, int, bool>, TextTex> texts_;
    GLuint white_ = 0, program_ = 0, buffer_ = 0;
    GLint uTarget_ = -1;
    int targetW_ = 1, targetH_ = 1;
    std::vector<Vertex> verts_;
    GLuint batchTex_ = 0;
    int batches_ = 0;
    std::string error_;
};

}  // namespace th::web
