// The game in a web page: html5 events into the engine's input, the frame loop
// on the browser's animation frames, WebGL drawing, Web Audio, advert previews
// and the page's device services.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "../app_loop.h"
#include "../engine.h"
#include "../input/input.h"
#include "../render/ad_previews.h"
#include "../render/atlas_index.h"
#include "../scene_loader.h"
#include "../text/strings.h"
#include "audio.h"
#include "speech.h"
#include "gl_painter.h"
#include "library.h"
#include "page_probe.h"
#include "web_app.h"

namespace th::web {

namespace {

class PageDevice : public DeviceBackend {
public:
    std::function<void(const std::string&)> log;
    bool openUrl(const std::string& url) override {
        // Only addresses a browser tab should open: never script or data URLs.
        for (const char* scheme : {"https://", "http://", "market://", "itms-apps://"})
            if (url.rfind(scheme, 0) == 0) {
                th_page_open(url.c_str());
                return true;
            }
        if (log) log("device: not opened (not a web or store address): " + url);
        return false;
    }
    void setCursorVisible(bool on) override { th_page_cursor(on); }
    // Full screen is offered by the page on the first tap (browsers allow it
    // only in a gesture); the game's own request is recorded, not applied.
    void setFullscreen(bool) override {}
};

struct Page : AppPresenter {
    Page(Engine& e, const PageOptions& o)
        : engine(e), opt(o), atlas(*o.atlas), audio(e.config().assetsDir), ads(o.adsPreview) {}
    Engine& engine;
    PageOptions opt;
    const render::AtlasIndex& atlas;
    std::unique_ptr<GlPainter> painter;
    WebAudio audio;
    WebSpeech speech{audio};
    render::PreviewAds ads;
    PageDevice device;
    std::unique_ptr<AppLoop> loop;
    render::Viewport view;
    int targetW = 1280, targetH = 720;
    double ratio = 1;
    double last = 0;
    bool hidden = false, manual = false, ended = false, firstDrawn = false, kiosk = false;
    bool contextLost = false;  // the browser took the WebGL context away (a phone short of memory)
    bool waitingForArt = false;  // the last frame needed a page the browser is still decoding
    bool goodbyeDrawn = false;

    void layout() {
        double cssW = 0, cssH = 0;
        emscripten_get_element_css_size("#canvas", &cssW, &cssH);
        ratio = th_page_ratio();
        // Sharp on dense screens: the drawing buffer has the device's pixels.
        targetW = std::max(1, int(std::lround(cssW * ratio)));
        targetH = std::max(1, int(std::lround(cssH * ratio)));
        emscripten_set_canvas_element_size("#canvas", targetW, targetH);
        view = render::fitViewport(targetW, targetH);
        if (loop) loop->event({AppEvent::Kind::Resize, 0, {}, view.w, view.h});
    }
    // CSS pixels in the canvas to the game's screen pixels (the viewport's own).
    Vec2 fromCss(double x, double y) const {
        return {float(x * ratio) - float(view.x), float(y * ratio) - float(view.y)};
    }
    void send(AppEvent::Kind k, int64_t finger = 0, Vec2 p = {}, Key key = Key::Space) {
        loop->event({k, finger, p, 0, 0, key});
    }
    bool present(Engine& e) override {
        painter->drawScene(e, view, targetW, targetH);
        ads.draw(*painter, view);
        waitingForArt = !painter->endFrame();
        if (waitingForArt) return false;
        if (!firstDrawn) {
            firstDrawn = true;
            th_page_first_frame();
        }
        return true;
    }
    void setAway(bool hiddenNow, bool lostNow);
    void frame();
    void end();
    bool drawGoodbye();
};

Page* gPage = nullptr;

// Every animation frame until the game ends (html5's frame loop: emscripten's
// main loop brings its whole browser library along).
EM_BOOL pageFrame(double, void*) {
    gPage->frame();
    return gPage->ended && gPage->goodbyeDrawn ? EM_FALSE : EM_TRUE;
}

// A hidden page or a lost WebGL context pauses the game, clock and sound, as
// the desktop's minimised window does; it goes on when neither holds.
void Page::setAway(bool hiddenNow, bool lostNow) {
    bool was = hidden || contextLost;
    hidden = hiddenNow;
    contextLost = lostNow;
    bool now = hidden || contextLost;
    if (now == was) return;
    send(now ? AppEvent::Kind::FocusLost : AppEvent::Kind::FocusGained);
    if (now || manual) {
        // A hidden page gets no frames, so the loop would not see this until
        // it came back: the clock and the sound stop now. The loop's next
        // frame resumes both (the manual clock has no loop: resumed here).
        engine.setPaused(now);
        audio.setPaused(now);
    }
}

void Page::frame() {
    if (contextLost) return;  // nothing can be drawn until the context is back
    if (ended) {
        // The goodbye is drawn again until every page of its art is decoded.
        if (!goodbyeDrawn) goodbyeDrawn = drawGoodbye();
        return;
    }
    double now = emscripten_get_now();
    double seconds = (now - last) / 1000.0;
    last = now;
    // Kiosk: no advert previews (full screen is the page's to ask for, in a gesture).
    if (engine.services().kiosk() != kiosk) {
        kiosk = engine.services().kiosk();
        ads.setDrawing(opt.adsPreview && !kiosk);
    }
    if (waitingForArt) {
        // The game waits for its art, as the desktop's frame waits for a page
        // to decode: the clock stands still and the last picture stays.
        present(engine);
        return;
    }
    if (manual) {
        // The tests move the clock themselves (probe::advance); the page only
        // draws, and makes its sound clips as the loop would.
        if (!audio.started()) audio.start([this](const std::string& s) { engine.log().warn(s); });
        audio.pump();
        present(engine);
        return;
    }
    if (!loop->frame(seconds)) end();
}

// A page cannot close itself: it says goodbye and stops.
void Page::end() {
    ended = true;
    audio.setPaused(true);
    goodbyeDrawn = drawGoodbye();
    th_page_goodbye();
}

// The goodbye: the game's last picture, dimmed, under a card. It stays on the
// canvas (drawn again when the page changes size). False while a page of
// its art is still decoding.
bool Page::drawGoodbye() {
    painter->drawScene(engine, view, targetW, targetH);
    float W = float(view.w), H = float(view.h), X = float(view.x), Y = float(view.y);
    const render::Rgba8 ink{59, 51, 85, 255};
    painter->fillRect({X, Y, W, H}, {20, 18, 32, 170});
    render::RectF card{X + W * 0.22f, Y + H * 0.26f, W * 0.56f, H * 0.48f};
    painter->fillRoundRect(card, H * 0.05f, {255, 246, 224, 255});
    painter->text(tr("page.bye"), X + W / 2, card.y + card.h * 0.36f, int(H * 0.13f), ink, true);
    painter->text(tr("page.see_you"), X + W / 2, card.y + card.h * 0.7f, int(H * 0.065f), ink);
    return painter->endFrame();
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
    Page& p = *gPage;
    using K = AppEvent::Kind;
    if (type == EMSCRIPTEN_EVENT_TOUCHEND) p.audio.unlock();
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        Vec2 pos = p.fromCss(double(t.targetX), double(t.targetY));
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART: p.send(K::PointerDown, t.identifier, pos); break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE: p.send(K::PointerMove, t.identifier, pos); break;
            case EMSCRIPTEN_EVENT_TOUCHCANCEL: p.send(K::PointerCancel, t.identifier, pos); break;  // the browser took it
            default: p.send(K::PointerUp, t.identifier, pos); break;
        }
    }
    // No scrolling, zooming, or mouse events made up from the touch; a cancel
    // cannot be prevented (the browser says so when asked to).
    return type == EMSCRIPTEN_EVENT_TOUCHCANCEL ? EM_FALSE : EM_TRUE;
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
    Page& p = *gPage;
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    using K = AppEvent::Kind;
    Vec2 pos = p.fromCss(double(e->targetX), double(e->targetY));
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            p.audio.unlock();
            p.send(K::PointerDown, AppEvent::kMouse, pos);
            break;
        case EMSCRIPTEN_EVENT_MOUSEMOVE: p.send(K::PointerMove, AppEvent::kMouse, pos); break;
        case EMSCRIPTEN_EVENT_MOUSEUP: p.send(K::PointerUp, AppEvent::kMouse, pos); break;
    }
    return EM_TRUE;
}

void back() { gPage->send(AppEvent::Kind::Back); }

// The keys a switch interface or a keyboard plays with.
std::optional<Key> gameKey(const std::string& key) {
    if (key == " ") return Key::Space;
    if (key == "Enter") return Key::Enter;
    if (key == "Tab") return Key::Tab;
    if (key == "ArrowLeft") return Key::Left;
    if (key == "ArrowRight") return Key::Right;
    if (key == "ArrowUp") return Key::Up;
    if (key == "ArrowDown") return Key::Down;
    return std::nullopt;
}

// While a switch or tap-to-move plays, Space does not scroll and Tab does not
// leave the game; otherwise the browser keeps its keys.
bool listening() {
    auto& in = gPage->engine.input();
    return in.diverted() || in.highlight();
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    std::string key = e->key;
    auto game = gameKey(key);
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
        if (key != "Escape") gPage->audio.unlock();
        if (game && !e->repeat) gPage->send(AppEvent::Kind::KeyDown, 0, {}, *game);
        return game && listening() ? EM_TRUE : EM_FALSE;
    }
    if (game) {
        gPage->send(AppEvent::Kind::KeyUp, 0, {}, *game);
        return listening() ? EM_TRUE : EM_FALSE;
    }
    if (key == "Escape" || key == "GoBack" || key == "BrowserBack") {
        back();
        return EM_TRUE;
    }
    return EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    // A hidden tab or a locked phone.
    gPage->setAway(e->hidden, gPage->contextLost);
    return EM_FALSE;
}

EM_BOOL onContextLost(int, const void*, void*) {
    gPage->setAway(gPage->hidden, true);
    return EM_TRUE;  // the browser then offers the context back
}

EM_BOOL onContextRestored(int, const void*, void*) {
    Page& p = *gPage;
    p.painter->contextRestored();
    p.waitingForArt = false;
    p.setAway(p.hidden, false);
    // The goodbye is drawn again into the new context.
    if (p.ended) p.goodbyeDrawn = p.drawGoodbye();
    return EM_TRUE;
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void*) {
    gPage->layout();
    if (gPage->ended) gPage->drawGoodbye();
    return EM_FALSE;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> pageAddress() {
    std::string text(size_t(th_page_address_size()), '\0');
    th_page_address_copy(text.data(), int(text.size()));
    text.resize(text.find('\0'));
    std::vector<std::pair<std::string, std::string>> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        size_t eq = line.find('=');
        out.emplace_back(line.substr(0, eq), eq == std::string::npos ? "" : line.substr(eq + 1));
        at = end + 1;
    }
    return out;
}

void pageFailed(const std::string& why) { th_page_failed(why.c_str()); }

const render::AtlasIndex* pageAtlas(const std::string& dir, const std::string& assetsDir, std::string& why) {
    auto* atlas = new render::AtlasIndex;  // drawn from for the page's whole life
    if (!atlas->load(dir, why, false)) {
        delete atlas;
        return nullptr;
    }
    setArtKnown(assetsDir, [atlas](const std::string& key) { return atlas->find(key) != nullptr; });
    return atlas;
}

bool runPage(Engine& engine, const PageOptions& opt, std::function<void()> beforeFrame) {
    gPage = new Page(engine, opt);  // lives as long as the page
    Page& p = *gPage;
    p.manual = probe::manualClock && probe::manualClock();
    askForPages(engine, p.atlas);
    EmscriptenWebGLContextAttributes attr;
    emscripten_webgl_init_context_attributes(&attr);
    attr.alpha = EM_FALSE;
    attr.depth = EM_FALSE;
    attr.stencil = EM_FALSE;
    attr.antialias = EM_FALSE;
    attr.premultipliedAlpha = EM_FALSE;
    attr.majorVersion = 1;
    attr.enableExtensionsByDefault = EM_FALSE;  // WebGL 1 as it is: asking for each extension is slow
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context("#canvas", &attr);
    if (ctx <= 0) {
        engine.log().error("webgl: this browser cannot draw the game (no WebGL)");
        th_page_card(tr("page.no_webgl").c_str());  // the page's own card says it
        return true;
    }
    emscripten_webgl_make_context_current(ctx);
    const std::string& assets = engine.config().assetsDir;
    // The page's fonts: the desktop's, cut to the letters the game writes.
    p.painter = std::make_unique<GlPainter>(p.atlas, assets + "/fonts/text-regular.ttf", assets + "/fonts/text-bold.ttf",
                                            assets + "/fonts");
    if (!p.painter->ok()) {
        engine.log().error(p.painter->error());
        return false;
    }
    if (!p.painter->error().empty()) engine.log().warn(p.painter->error());
    p.ads.setLogger([&engine](const std::string& s) { engine.log().info(s); });
    p.device.log = [&engine](const std::string& s) { engine.log().warn(s); };
    AppLoopOptions lo;
    lo.closeAdverts = opt.closeAdverts;
    lo.beforeFrame = std::move(beforeFrame);
    p.loop = std::make_unique<AppLoop>(engine, std::move(lo), AppParts{&p.audio, &p.ads, &p.device, &p});
    engine.speech().setBackend(&p.speech);
    p.layout();

    const char* canvas = "#canvas";
    emscripten_set_touchstart_callback(canvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(canvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(canvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(canvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_mousedown_callback(canvas, nullptr, EM_TRUE, onMouse);
    // Moves and releases outside the canvas still belong to the held gesture.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, onMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, onVisibility);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onResize);
    emscripten_set_webglcontextlost_callback(canvas, nullptr, EM_TRUE, onContextLost);
    emscripten_set_webglcontextrestored_callback(canvas, nullptr, EM_TRUE, onContextRestored);
    p.last = emscripten_get_now();
    emscripten_request_animation_frame_loop(pageFrame, nullptr);
    return true;
}

}  // namespace th::web

// The game's side of the page's own script (page.js): the Back key, leaving,
// kiosk mode and the scene on screen.
extern "C" {

EMSCRIPTEN_KEEPALIVE void th_web_back() {
    if (th::web::gPage) th::web::back();
}

// The page leaves (a second Back in a row): the game ends as it does from the
// exit dialog's leave button, with the goodbye card.
EMSCRIPTEN_KEEPALIVE void th_web_leave() {
    auto* p = th::web::gPage;
    if (!p || p->ended) return;
    p->engine.services().quit();
    p->end();
}

// The build index of the scene on screen (-1 before the game runs).
EMSCRIPTEN_KEEPALIVE int th_web_scene() { return th::web::gPage ? th::web::gPage->engine.sceneIndex() : -1; }

EMSCRIPTEN_KEEPALIVE int th_web_kiosk() { return th::web::gPage && th::web::gPage->engine.services().kiosk() ? 1 : 0; }
}

namespace th::web::probe {

bool (*manualClock)() = nullptr;

Engine* engine() { return gPage ? &gPage->engine : nullptr; }

CssPoint toCss(Vec2 world) {
    if (!gPage) return {};
    Vec2 at = gPage->view.toScreen(world);
    return {double(at.x) / gPage->ratio, double(at.y) / gPage->ratio};
}

std::string heldPages() { return gPage && gPage->painter ? gPage->painter->heldPages() : std::string(); }

void advance(double seconds) {
    auto* p = gPage;
    if (!p) return;
    double until = p->engine.time() + double(float(seconds)) - 1e-6;
    while (p->engine.time() < until && !p->ended) {
        p->loop->step(1);
        if (p->engine.services().quitRequested()) p->end();
    }
}

}  // namespace th::web::probe
