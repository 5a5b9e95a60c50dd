#pragma once
// Every header of platform/sdl/ opens with this: the window backend is for
// what links th_sdl (app/, tests, benchmarks), never for the game's folders.
#if !defined(TH_LAYER_SDL)
#error "platform/sdl/ is the window backend: only app/, tests and benchmarks that link th_sdl include it"
#endif
