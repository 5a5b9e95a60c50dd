// The real scenes' draw lists for the bare SDL2 replay (replay_sdl.c): the
// game started exactly as tinyhands starts it (the same command line, the
// grown-ups' corner, the build table), with a sink on its window's painter that
// writes every frame's list down as the plain meshes SDL would be handed.
//   record-draws-bench FILE [tinyhands options...]
// FILE: per frame "frame X Y W H R G B" (the view and the backdrop), each mesh
// as "m TEX VERTICES INDICES" with a line per vertex (x y r g b a u v) and one
// of indices, then "end". A texture is named once, before the first frame that
// draws from it: "tex ID PATH", an atlas page's file or a label's picture,
// written beside FILE as text-N.png.
#include <SDL.h>
#include <stb/stb_image_write.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "app/tinyhands.h"
#include "platform/sdl/painter.h"

namespace {

class Recorder : public th::sdl::DrawSink {
public:
    Recorder(std::FILE* f, std::string dir) : f_(f), dir_(std::move(dir)) {}

    void frame(const th::sdl::DrawnFrame& fr) override {
        const th::sdl::MeshList& ms = fr.meshes;
        for (size_t i = 0; i < ms.size(); ++i) name(ms[i].texId, fr, i);
        std::fprintf(f_, "frame %d %d %d %d %d %d %d\n", fr.view.x, fr.view.y, fr.view.w, fr.view.h, fr.backdrop.r,
                     fr.backdrop.g, fr.backdrop.b);
        for (size_t i = 0; i < ms.size(); ++i) {
            const th::sdl::MeshList::Mesh& m = ms[i];
            if (m.indices == 0) continue;
            std::fprintf(f_, "m %llu %d %d\n", static_cast<unsigned long long>(m.texId), m.verts, m.indices);
            const SDL_Vertex* v = ms.vertices(i);
            for (int k = 0; k < m.verts; ++k)
                std::fprintf(f_, "%.3f %.3f %d %d %d %d %.6f %.6f\n", double(v[k].position.x), double(v[k].position.y),
                             v[k].color.r, v[k].color.g, v[k].color.b, v[k].color.a, double(v[k].tex_coord.x),
                             double(v[k].tex_coord.y));
            for (int k = 0; k < m.indices; ++k) std::fprintf(f_, "%d%c", ms.index(i, k), k + 1 == m.indices ? '\n' : ' ');
        }
        std::fprintf(f_, "end\n");
    }

private:
    void name(uint64_t id, const th::sdl::DrawnFrame& fr, size_t i) {
        if (id == 0 || named_.count(id)) return;
        std::string path;
        if (th::sdl::MeshList::isPage(id)) {
            path = fr.atlas.pagePath(int(id) - 1);
        } else {
            const SDL_Surface* s = fr.pictures[i];
            if (!s) return;
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(s), SDL_PIXELFORMAT_ABGR8888, 0);
            if (!rgba) return;
            path = dir_ + "/text-" + std::to_string(id >> 8) + ".png";
            stbi_write_png(path.c_str(), rgba->w, rgba->h, 4, rgba->pixels, rgba->pitch);
            SDL_FreeSurface(rgba);
        }
        named_.insert(id);
        std::fprintf(f_, "tex %llu %s\n", static_cast<unsigned long long>(id), path.c_str());
    }

    std::FILE* f_;
    std::string dir_;
    std::set<uint64_t> named_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: record-draws-bench FILE [tinyhands options...]\n");
        return 2;
    }
    std::string file = argv[1];
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(file.c_str(), "w"), std::fclose);
    if (!f) {
        std::fprintf(stderr, "record-draws-bench: cannot write %s\n", file.c_str());
        return 1;
    }
    auto slash = file.rfind('/');
    Recorder rec(f.get(), slash == std::string::npos ? "." : file.substr(0, slash));
    // The game sees its own name and the options after FILE.
    argv[1] = argv[0];
    return runTinyhands(argc - 1, argv + 1, {&rec});
}
