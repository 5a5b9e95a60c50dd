#pragma once
// app/ is the top layer: the build refuses its headers to the layers below.
#if !defined(TH_LAYER_APP)
#error "app/ headers are for app/, tests, tools and benchmarks: the game's folders may not include them"
#endif
