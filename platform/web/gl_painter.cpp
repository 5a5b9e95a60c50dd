/*
 * Gathers a frame's quads as vertices in target pixels, in runs of one texture, and draws them
 * together at the end. drawScene() empties the shared lists and hands the painter to the scene,
 * which draws through artQuad(), label() and fill(); fillRect(), fillRoundRect() and text() can
 * then add to the same lists before endFrame() uploads and draws them. An atlas page still on its
 * way sets waiting_, which makes endFrame() leave the canvas as it is. Text textures are cached
 * across frames and freed after a drawn frame that did not use them.
 */
#include "gl_painter.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "library.h"

namespace th::web {

namespace {

// Positions come in target pixels with y down and leave in clip space with y up: on a target 800
// wide, x 0 becomes -1, 400 becomes 0 and 800 becomes 1.
const char* kVertex = R"(
attribute vec2 aPos;
attribute vec2 aUv;
attribute vec4 aColor;
uniform vec2 uTarget;
varying vec2 vUv;
varying vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uTarget.x * 2.0 - 1.0, 1.0 - aPos.y / uTarget.y * 2.0, 0.0, 1.0);
}
)";
const char* kFragment = R"(
precision mediump float;
uniform sampler2D uTex;
varying vec2 vUv;
varying vec4 vColor;
void main() { gl_FragColor = texture2D(uTex, vUv) * vColor; }
)";

GLuint compile(GLenum type, const char* src, std::string& error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("webgl: shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// A texture bound for upload, sampled the way the desktop scales art.
GLuint newTexture() {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    // The default minifying filter needs mipmaps, which are not made here. WebGL 1 also samples
    // textures with sides that are not powers of two only when the edges are clamped, and a text
    // bitmap can have such sides.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

GLuint makeTexture(int w, int h, const unsigned char* rgba) {
    GLuint t = newTexture();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return t;
}

render::Rgba8 toRgba(const Color& c) {
    // Clamped first, since a value past 1 would not fit in a byte. 0.5 gives 127.5, which rounds
    // to 128.
    auto b = [](float f) { return static_cast<unsigned char>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

}  // namespace

GlPainter::GlPainter(const render::AtlasIndex& atlas, const std::string& fontRegular, const std::string& fontBold,
                     const std::string& scriptFonts)
    : atlas_(atlas), fonts_(fontRegular, fontBold, scriptFonts) {
    // A missing font leaves a message but does not stop the painter: ok() looks at program_ alone.
    if (fonts_.now(false).empty()) error_ = fonts_.error();
    makeGl();
}

void GlPainter::makeGl() {
    GLuint vs = compile(GL_VERTEX_SHADER, kVertex, error_), fs = vs ? compile(GL_FRAGMENT_SHADER, kFragment, error_) : 0;
    if (!vs || !fs) return;
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    // Bound before linking, as locations take effect only then. endFrame() sets its vertex
    // pointers by the same 0, 1 and 2.
    glBindAttribLocation(p, 0, "aPos");
    glBindAttribLocation(p, 1, "aUv");
    glBindAttribLocation(p, 2, "aColor");
    glLinkProgram(p);
    // GL keeps an attached shader until its program is deleted, so this only gives up our hold on
    // it.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        error_ = "webgl: the sprite program does not link";
        glDeleteProgram(p);
        return;
    }
    program_ = p;
    uTarget_ = glGetUniformLocation(p, "uTarget");
    glGenBuffers(1, &buffer_);
    // Plain fills use the sprite shader too: white times the vertex colour is that colour.
    const unsigned char white[4] = {255, 255, 255, 255};
    white_ = makeTexture(1, 1, white);
    pages_.assign(atlas_.pageCount(), 0);
}

void GlPainter::contextRestored() {
    // The old names mean nothing in the new context: forgotten, not deleted.
    pages_.clear();
    // Pages that failed before get another try in the new context.
    failedPages_.clear();
    texts_.clear();
    white_ = program_ = buffer_ = 0;
    makeGl();
}

GlPainter::~GlPainter() {
    for (GLuint t : pages_)
        if (t) glDeleteTextures(1, &t);
    // An entry for text that could not be rendered holds 0, which GL ignores here.
    for (auto& [k, t] : texts_) glDeleteTextures(1, &t.tex);
    if (white_) glDeleteTextures(1, &white_);
    if (buffer_) glDeleteBuffers(1, &buffer_);
    if (program_) glDeleteProgram(program_);
}

void askForPages(Engine& e, const render::AtlasIndex& atlas) {
    // A set, so a page shared by several sprites is asked for once.
    std::set<int> pages;
    for (const render::SeenArt& s : render::artSeen(e, atlas))
        if (const render::AtlasSprite* a = atlas.find(s.art)) pages.insert(a->page);
    for (int page : pages) th_art_want(atlas.pagePath(page).c_str());
}

// When a scene has loaded, the pages none of the loaded scenes' art is on are
// freed (a phone's GPU memory is small); the page keeps their files, so one
// needed again is decoded again.
void GlPainter::freeUnneeded(Engine& e) {
    if (e.loadCount() == loads_) return;
    loads_ = e.loadCount();
    std::vector<bool> needed = render::pagesInUse(e, atlas_);
    for (size_t p = 0; p < pages_.size(); ++p)
        if (pages_[p] && !needed[p]) {
            glDeleteTextures(1, &pages_[p]);
            // Back to 0, so pageTexture() uploads the page again when it is next drawn.
            pages_[p] = 0;
        }
}

std::string GlPainter::heldPages() const {
    std::string out;
    for (size_t p = 0; p < pages_.size(); ++p)
        if (pages_[p]) out += (out.empty() ? "" : ",") + atlas_.pagePath(int(p));
    return out;
}

GLuint GlPainter::pageTexture(int page) {
    if (page < 0 || size_t(page) >= pages_.size()) return 0;
    // A failed page returns its stored 0 here, so it is neither tried nor warned of again on later
    // frames.
    if (pages_[size_t(page)] || failedPages_.count(page)) return pages_[size_t(page)];
    GLuint t = newTexture();
    std::string path = atlas_.pagePath(page);
    // 1 keeps the texture and 0 means try again on a later frame; other results mark the page as
    // failed, -2 being a size that differs from the index.
    int r = th_art_upload(path.c_str(), atlas_.pageWidth(page), atlas_.pageHeight(page));
    if (r == 1) return pages_[size_t(page)] = t;
    glDeleteTextures(1, &t);
    if (r == 0) {
        waiting_ = true;
        return 0;
    }
    failedPages_.insert(page);
    if (engine_)
        engine_->log().warn(path + (r == -2 ? ": not the size the atlas index gives (rebuild the page)"
                                            : ": the browser could not load or decode it"));
    return 0;
}

const GlPainter::TextTex* GlPainter::textTexture(const std::string& s, int px, bool bold, bool* tooLarge) {
    if (tooLarge) *tooLarge = false;
    if (s.empty()) return nullptr;
    // Clamped before the key is built, so sizes 400 and 1000 share one texture.
    px = std::clamp(px, 4, 400);
    std::string script;
    auto chain = fonts_.now(bold, &script);
    if (chain.empty()) return nullptr;
    // The script font is in the key, so text rendered with a different one is not reused.
    auto key = std::make_tuple(s, px, bold, script);
    auto it = texts_.find(key);
    if (it != texts_.end()) {
        // Marks the text as wanted this frame, which spares it from the clean-up in endFrame().
        it->second.used = true;
        if (tooLarge) *tooLarge = it->second.tooLarge;
        return it->second.tex ? &it->second : nullptr;
    }
    TextTex t;
    render::TextBitmap bm;
    if (render::renderText(chain, s, px, bm, &t.tooLarge)) {
        // White, with the glyphs only in the alpha, so the vertex colour tints it and the key
        // needs no colour.
        std::vector<unsigned char> rgba(size_t(bm.w) * size_t(bm.h) * 4, 255);
        for (size_t i = 0; i < bm.alpha.size(); ++i) rgba[4 * i + 3] = bm.alpha[i];
        t.tex = makeTexture(bm.w, bm.h, rgba.data());
        t.w = bm.w;
        t.h = bm.h;
    }
    // Failures are stored as well, with texture 0, so the same text is not rendered again while it
    // is still asked for. Map entries do not move when others are added, so the pointer returned
    // stays good as more text comes in.
    auto& slot = texts_[key] = t;
    if (tooLarge) *tooLarge = slot.tooLarge;
    return slot.tex ? &slot : nullptr;
}

void GlPainter::useTexture(GLuint tex) {
    // Drawing order is kept, so a texture can have several runs: quads with textures A, A, B, A
    // make three.
    if (batches_.empty() || batches_.back().tex != tex) batches_.push_back({tex, verts_.size()});
}

void GlPainter::quad(GLuint tex, const Vec2 p[4], const Vec2 t[4], render::Rgba8 c) {
    useTexture(tex);
    // Corners go round the quad and split into triangles 0-1-2 and 0-2-3, six vertices in all, as
    // there is no index buffer.
    for (int k : {0, 1, 2, 0, 2, 3}) verts_.push_back({p[k].x, p[k].y, t[k].x, t[k].y, {c.r, c.g, c.b, c.a}});
}

void GlPainter::artQuad(int page, const Affine& m, float x0, float y0, float x1, float y1, float u0, float vt,
                        float u1, float vb, Color c) {
    const render::Viewport& v = *view_;
    Vec2 p[4] = {v.toScreen(m.apply({x0, y0})), v.toScreen(m.apply({x1, y0})), v.toScreen(m.apply({x1, y1})),
                 v.toScreen(m.apply({x0, y1}))};
    // Art off screen waits for nothing: the first frame needs only the pages it shows.
    if (!v.sees(p)) return;
    GLuint tex = pageTexture(page);
    if (!tex) return;
    Vec2 t[4] = {{u0, vb}, {u1, vb}, {u1, vt}, {u0, vt}};
    quad(tex, p, t, toRgba(c));
}

bool GlPainter::label(const std::string& s, int px, float k, const Affine& m, Color c) {
    // A label wholly off screen (a dialog parked beside it) is not set in
    // type until it comes into view: its text is at most an em a byte wide
    // (and a margin), and as many lines tall.
    const render::Viewport& v = *view_;
    // Half the side of a square round the label's centre: 9 bytes at 40 px with k 0.5 give 10 * 40
    // * 0.5 / 2 = 100.
    float most = (float(s.size()) + 1) * float(px) * k / 2;
    Vec2 bound[4] = {v.toScreen(m.apply({-most, -most})), v.toScreen(m.apply({most, -most})), v.toScreen(m.apply({most, most})),
                     v.toScreen(m.apply({-most, most}))};
    if (!v.sees(bound)) return true;
    bool tooLarge = false;
    const TextTex* t = textTexture(s, px, false, &tooLarge);
    // False is kept for text that is too large; empty text or a missing font counts as done.
    if (!t) return !tooLarge;
    float hw = float(t->w) * k / 2, hh = float(t->h) * k / 2;
    Vec2 p[4] = {v.toScreen(m.apply({-hw, -hh})), v.toScreen(m.apply({hw, -hh})), v.toScreen(m.apply({hw, hh})),
                 v.toScreen(m.apply({-hw, hh}))};
    // Bitmap rows run down while the label's y runs up, so the corners at -hh take v 1, the last
    // row.
    Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    quad(t->tex, p, uv, toRgba(c));
    return true;
}

void GlPainter::fill(Color c) {
    const render::Viewport& v = *view_;
    fillRect({float(v.x), float(v.y), float(v.w), float(v.h)}, toRgba(c));
}

void GlPainter::drawScene(Engine& e, const render::Viewport& v, int targetW, int targetH) {
    engine_ = &e;
    // Only the address is kept, so the caller's viewport must live until endFrame() has read it.
    view_ = &v;
    // At least 1, because the vertex shader divides by the target's size.
    targetW_ = std::max(1, targetW);
    targetH_ = std::max(1, targetH);
    backdrop_ = toRgba(e.backdrop());
    verts_.clear();
    batches_.clear();
    waiting_ = false;
    // Done before the scene is gathered: a page freed afterwards could already be named in a
    // batch.
    freeUnneeded(e);
    scene_.draw(e, atlas_, v, *this);
}

void GlPainter::fillRect(const render::RectF& r, render::Rgba8 c) {
    Vec2 p[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    // The white texture is a single pixel, so it does not matter where it is sampled.
    Vec2 t[4] = {};
    quad(white_, p, t, c);
}

void GlPainter::fillRoundRect(const render::RectF& rc, float radius, render::Rgba8 c) {
    // At most half of either side, or the corner arcs would overlap: a 100 by 20 rectangle asked
    // for radius 30 gets 10.
    radius = std::min({radius, rc.w / 2, rc.h / 2});
    const Vec2 centres[4] = {{rc.x + rc.w - radius, rc.y + radius},
                             {rc.x + radius, rc.y + radius},
                             {rc.x + radius, rc.y + rc.h - radius},
                             {rc.x + rc.w - radius, rc.y + rc.h - radius}};
    constexpr int kSteps = 8;
    std::vector<Vec2> rim;
    for (int q = 0; q < 4; ++q)
        for (int s = 0; s <= kSteps; ++s) {
            // The centres are ordered to match the angles, anticlockwise from the top right. With
            // q 1 and s 4 the angle is 135 degrees, up and left of the top left centre; the sine
            // is subtracted because y runs down.
            float a = (float(q) * 90 + float(s) * 90 / kSteps) * 3.14159265f / 180;
            rim.push_back({centres[q].x + radius * std::cos(a), centres[q].y - radius * std::sin(a)});
        }
    useTexture(white_);
    const Vec2 mid{rc.x + rc.w / 2, rc.y + rc.h / 2};
    // A fan of triangles from the middle. Each corner gives 9 points, 36 in all, and the modulo
    // joins the last to the first; the straight sides come from the pairs between two arcs.
    for (size_t i = 0; i < rim.size(); ++i) {
        const Vec2& a = rim[i];
        const Vec2& b = rim[(i + 1) % rim.size()];
        for (const Vec2* q : {&mid, &a, &b}) verts_.push_back({q->x, q->y, 0, 0, {c.r, c.g, c.b, c.a}});
    }
}

float GlPainter::text(const std::string& s, float cx, float cy, int px, render::Rgba8 c, bool bold) {
    const TextTex* t = textTexture(s, px, bold);
    if (!t) return 0;
    float x = cx - float(t->w) / 2, y = cy - float(t->h) / 2;
    Vec2 p[4] = {{x, y + float(t->h)}, {x + float(t->w), y + float(t->h)}, {x + float(t->w), y}, {x, y}};
    Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    quad(t->tex, p, uv, c);
    return float(t->w);
}

bool GlPainter::endFrame() {
    if (waiting_) return false;  // nothing touched the canvas: the last picture stays
    const render::Viewport& v = *view_;
    glViewport(0, 0, targetW_, targetH_);
    // The scissor limits clears too, so it must be off for the bars to be reached.
    glDisable(GL_SCISSOR_TEST);
    if (v.x > 0 || v.y > 0) {
        glClearColor(28 / 255.0f, 26 / 255.0f, 40 / 255.0f, 1);  // the bars beside a letterboxed view
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // GL counts scissor rows from the bottom.
    glEnable(GL_SCISSOR_TEST);
    // With a target 800 high, v.y 10 and v.h 700, the box starts at row 90. It stays on for the
    // draws, which cuts off art that sticks out of the view.
    glScissor(v.x, targetH_ - v.y - v.h, v.w, v.h);
    glClearColor(float(backdrop_.r) / 255, float(backdrop_.g) / 255, float(backdrop_.b) / 255, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    glUseProgram(program_);
    glUniform2f(uTarget_, float(targetW_), float(targetH_));
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    // Normalised, so bytes 0 to 255 reach the shader as 0 to 1.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, rgba)));
    glEnable(GL_BLEND);
    // Straight alpha, as the desktop renderer blends; the page is opaque.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    // The whole frame's vertices in one upload, then one draw per texture run.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts_.size() * sizeof(Vertex)), verts_.data(), GL_STREAM_DRAW);
    for (size_t i = 0; i < batches_.size(); ++i) {
        // A run ends where the next begins, the last at the end of the vertices: runs starting at
        // 0 and 12 among 30 vertices draw 12 and 18.
        size_t end = i + 1 < batches_.size() ? batches_[i + 1].first : verts_.size();
        glBindTexture(GL_TEXTURE_2D, batches_[i].tex);
        glDrawArrays(GL_TRIANGLES, GLint(batches_[i].first), GLsizei(end - batches_[i].first));
    }
    glDisable(GL_SCISSOR_TEST);
    // Reached only when the frame was drawn, so waiting for a page drops no text. Entries start
    // out as used and so outlast the frame that made them; clearing the mark makes the next drawn
    // frame prove the need again.
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (!it->second.used) {
            if (it->second.tex) glDeleteTextures(1, &it->second.tex);
            it = texts_.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
    return true;
}

}  // namespace th::web
