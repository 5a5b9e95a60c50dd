#pragma once
// menu/, scenes/, effects/, corner/ and players/ are the game layer, above shared/: their
// headers compile only where the game library's TH_LAYER_GAME is defined, so a
// shared mechanic cannot come to know a scene.
#if !defined(TH_LAYER_GAME)
#error "scene headers are for the game layer: shared/ knows no scene"
#endif
