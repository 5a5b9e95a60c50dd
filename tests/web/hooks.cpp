// The browser tests' build of the page (th-page-tests, staged into a copy of
// the site of its own): the game with the exports tests/web/hooks.js calls.
// The page a family loads has none of them.
#include <emscripten.h>

#include <string>

#include "platform/engine.h"
#include "platform/harness/harness.h"
#include "platform/web/library.h"
#include "platform/web/page_probe.h"

namespace {

std::string gText;  // the last text handed to the script, alive until the next

const char* handOver(std::string text) {
    gText = std::move(text);
    return gText.c_str();
}

// ?clock=manual, as hooks.js marks it on Module before the game starts.
const bool kManualClockHooked = (th::web::probe::manualClock = [] { return th_page_manual() != 0; }, true);

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* th_web_dump() {
    th::Engine* e = th::web::probe::engine();
    return e ? handOver(th::dumpState(*e)) : "null";
}

EMSCRIPTEN_KEEPALIVE double th_web_time() {
    th::Engine* e = th::web::probe::engine();
    return e ? e->time() : -1;
}

EMSCRIPTEN_KEEPALIVE int th_web_paused() {
    th::Engine* e = th::web::probe::engine();
    return e && e->paused() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE double th_web_page_x(double x, double y) { return th::web::probe::toCss({float(x), float(y)}).x; }
EMSCRIPTEN_KEEPALIVE double th_web_page_y(double x, double y) { return th::web::probe::toCss({float(x), float(y)}).y; }

EMSCRIPTEN_KEEPALIVE const char* th_web_pages_held() { return handOver(th::web::probe::heldPages()); }

// With the manual clock the game moves only here, in the harness's fixed
// steps, so that the page and the headless harness agree frame for frame.
EMSCRIPTEN_KEEPALIVE void th_web_advance(double seconds) { th::web::probe::advance(seconds); }

// What the game's store links do with an address (through the grown-ups' gate
// when it is on): for tests of the addresses the page will open.
EMSCRIPTEN_KEEPALIVE void th_web_open_url(const char* url) {
    if (th::Engine* e = th::web::probe::engine()) e->services().openUrl(url);
}
}
