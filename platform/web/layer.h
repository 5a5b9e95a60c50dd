#pragma once
// platform/web/ is the browser backend: the build refuses its headers to every
// library but th_web and what links it (app/ in the web build, the tests' build of the page).
#if !defined(TH_LAYER_WEB)
#error "platform/web/ is the browser backend: only app/ in the web build includes it"
#endif
