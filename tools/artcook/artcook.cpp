// artcook: renders every SVG under the art folder at a fixed pixels-per-unit
// scale, packs them into atlas pages (one set of pages per art folder, so a
// scene loads only the folders it uses) and writes an index. It also reads
// every scene file and fails when a scene names art that does not exist.
//
//   artcook --art DIR [--art DIR...] --scenes DIR [--scenes DIR...] --out DIR [--ppu N]
//
// Several art folders are one tree (a name may come from one folder only); the
// tests' and the bench's atlas is the game's art and their own, cooked apart.
//
// World size of a sprite: its SVG viewBox divided by 100 (100 viewBox units
// are one world unit). Pages are PNG files; the index is index.json.
#include <cairo.h>
#include <librsvg/rsvg.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr double kViewBoxPerUnit = 100.0;
constexpr int kPageMax = 2048;
constexpr int kPad = 2;  // extruded border around every sprite, against filtering bleed

struct Art {
    std::string key, file;
    double worldW = 0, worldH = 0;
    int pw = 0, ph = 0;
    cairo_surface_t* pixels = nullptr;  // premultiplied ARGB
    int page = -1, x = 0, y = 0;
};

struct Page {
    std::string group, file;
    int w = 0, h = 0;
};

bool fail(const std::string& msg) {
    std::cerr << "artcook: error: " << msg << "\n";
    return false;
}

bool render(Art& a, double ppu) {
    GError* err = nullptr;
    RsvgHandle* h = rsvg_handle_new_from_file(a.file.c_str(), &err);
    if (!h) {
        fail(a.file + ": " + (err ? err->message : "unreadable SVG"));
        if (err) g_error_free(err);
        return false;
    }
    gboolean hasW, hasH, hasVb;
    RsvgLength lw, lh;
    RsvgRectangle vb;
    rsvg_handle_get_intrinsic_dimensions(h, &hasW, &lw, &hasH, &lh, &hasVb, &vb);
    double vw, vh;
    if (hasVb && vb.width > 0 && vb.height > 0) {
        vw = vb.width;
        vh = vb.height;
    } else if (!rsvg_handle_get_intrinsic_size_in_pixels(h, &vw, &vh) || vw <= 0 || vh <= 0) {
        g_object_unref(h);
        return fail(a.file + ": no viewBox and no size");
    }
    a.worldW = vw / kViewBoxPerUnit;
    a.worldH = vh / kViewBoxPerUnit;
    // Art larger than a page at full density (a background that covers the
    // widest and the tallest view) is cooked at the density that fits; the
    // index keeps its world size, so it draws the same size, a little softer.
    double fit = std::min(double(kPageMax - 2 * kPad) / (a.worldW * ppu), double(kPageMax - 2 * kPad) / (a.worldH * ppu));
    double density = ppu * std::min(1.0, fit);
    a.pw = std::max(1, std::min(kPageMax - 2 * kPad, int(std::ceil(a.worldW * density - 1e-6))));
    a.ph = std::max(1, std::min(kPageMax - 2 * kPad, int(std::ceil(a.worldH * density - 1e-6))));
    a.pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, a.pw, a.ph);
    cairo_t* cr = cairo_create(a.pixels);
    RsvgRectangle viewport{0, 0, double(a.pw), double(a.ph)};
    bool ok = rsvg_handle_render_document(h, cr, &viewport, &err);
    cairo_destroy(cr);
    g_object_unref(h);
    if (!ok) {
        fail(a.file + ": " + (err ? err->message : "cannot render"));
        if (err) g_error_free(err);
        return false;
    }
    cairo_surface_flush(a.pixels);
    return true;
}

// Copies a sprite into the page and repeats its edge pixels into the padding.
void blit(cairo_surface_t* page, const Art& a) {
    auto* dst = cairo_image_surface_get_data(page);
    int dstride = cairo_image_surface_get_stride(page);
    auto* src = cairo_image_surface_get_data(a.pixels);
    int sstride = cairo_image_surface_get_stride(a.pixels);
    for (int y = -kPad; y < a.ph + kPad; ++y) {
        int sy = std::clamp(y, 0, a.ph - 1);
        auto* drow = reinterpret_cast<uint32_t*>(dst + (a.y + y) * dstride);
        auto* srow = reinterpret_cast<const uint32_t*>(src + sy * sstride);
        for (int x = -kPad; x < a.pw + kPad; ++x) drow[a.x + x] = srow[std::clamp(x, 0, a.pw - 1)];
    }
}

// Shelf packing, tallest first; a group that overflows a page gets another.
std::vector<Page> pack(std::vector<Art*>& arts, const std::string& group) {
    std::sort(arts.begin(), arts.end(), [](const Art* a, const Art* b) {
        return a->ph != b->ph ? a->ph > b->ph : a->key < b->key;
    });
    std::vector<Page> pages;
    std::vector<std::vector<Art*>> members;
    int shelfX = 0, shelfY = 0, shelfH = 0, width = 0;
    for (Art* a : arts) {
        int w = a->pw + 2 * kPad, h = a->ph + 2 * kPad;
        if (pages.empty() || shelfX + w > kPageMax) {
            shelfY += shelfH;
            shelfX = 0;
            shelfH = 0;
        }
        if (pages.empty() || shelfY + h > kPageMax) {
            pages.push_back({group, "", 0, 0});
            members.emplace_back();
            shelfX = shelfY = shelfH = width = 0;
        }
        a->page = int(pages.size()) - 1;
        a->x = shelfX + kPad;
        a->y = shelfY + kPad;
        shelfX += w;
        shelfH = std::max(shelfH, h);
        width = std::max(width, shelfX);
        pages.back().w = width;
        pages.back().h = shelfY + shelfH;
        members.back().push_back(a);
    }
    return pages;
}

void collectSceneArt(const json& j, std::set<std::string>& keys) {
    if (j.is_object()) {
        if (j.contains("sprite") && j["sprite"].is_object() && j["sprite"].contains("art") &&
            j["sprite"]["art"].is_string())
            keys.insert(j["sprite"]["art"].get<std::string>());
        if (j.contains("animation") && j["animation"].is_object() && j["animation"].contains("clips") &&
            j["animation"]["clips"].is_array())
            for (auto& c : j["animation"]["clips"])
                if (c.is_object() && c.contains("frames") && c["frames"].is_array())
                    for (auto& f : c["frames"])
                        if (f.is_string()) keys.insert(f.get<std::string>());
        for (auto& [k, v] : j.items()) collectSceneArt(v, keys);
    } else if (j.is_array()) {
        for (auto& v : j) collectSceneArt(v, keys);
    }
}

// A page as PNG: straight RGBA, as cairo writes it, but every row unfiltered
// and at zlib's highest level. Flat colours and clear pixels pack smaller so
// than with the usual per-row filters, and the game decodes such a page
// faster (no filter to undo).
bool writePage(cairo_surface_t* surf, const std::string& path) {
    int w = cairo_image_surface_get_width(surf), h = cairo_image_surface_get_height(surf);
    int stride = cairo_image_surface_get_stride(surf);
    const unsigned char* data = cairo_image_surface_get_data(surf);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<unsigned char> row(size_t(w) * 4);
    bool ok = info != nullptr;
    if (ok && setjmp(png_jmpbuf(png))) ok = false;
    else if (ok) {
        png_init_io(png, f);
        png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_compression_level(png, 9);
        png_write_info(png, info);
        for (int y = 0; y < h; ++y) {
            auto* src = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
            for (int x = 0; x < w; ++x) {
                // cairo's own unpremultiplying, so the pixels are those it wrote.
                uint32_t px = src[x], a = px >> 24;
                unsigned char* d = &row[size_t(x) * 4];
                if (a == 0) {
                    d[0] = d[1] = d[2] = d[3] = 0;
                    continue;
                }
                d[0] = static_cast<unsigned char>((((px >> 16) & 0xff) * 255 + a / 2) / a);
                d[1] = static_cast<unsigned char>((((px >> 8) & 0xff) * 255 + a / 2) / a);
                d[2] = static_cast<unsigned char>(((px & 0xff) * 255 + a / 2) / a);
                d[3] = static_cast<unsigned char>(a);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, info);
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0 && ok;
}

std::string fileSafe(std::string s) {
    for (char& c : s)
        if (c == '/') c = '_';
    return s.empty() ? "root" : s;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> artDirs, scenesDirs;
    std::string outDir;
    double ppu = 170;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--art") artDirs.push_back(next());
        else if (a == "--scenes") scenesDirs.push_back(next());
        else if (a == "--out") outDir = next();
        else if (a == "--ppu") ppu = std::atof(next().c_str());
        else {
            std::cerr << "usage: artcook --art DIR... --scenes DIR... --out DIR [--ppu N]\n";
            return 2;
        }
    }
    if (artDirs.empty() || outDir.empty() || ppu <= 0) {
        std::cerr << "usage: artcook --art DIR... --scenes DIR... --out DIR [--ppu N]\n";
        return 2;
    }

    std::vector<Art> arts;
    for (const std::string& artDir : artDirs)
        if (fs::is_directory(artDir))
            for (auto& e : fs::recursive_directory_iterator(artDir)) {
                if (!e.is_regular_file() || e.path().extension() != ".svg") continue;
                std::string rel = fs::relative(e.path(), artDir).generic_string();
                arts.push_back({rel.substr(0, rel.size() - 4), e.path().string()});
            }
    std::sort(arts.begin(), arts.end(), [](const Art& a, const Art& b) { return a.key < b.key; });
    std::set<std::string> known;
    for (auto& a : arts)
        if (!known.insert(a.key).second) return fail("art '" + a.key + "' comes from two art folders"), 1;

    // Scenes first: a missing piece of art is the most useful error.
    bool ok = true;
    std::vector<fs::path> scenes;
    for (const std::string& scenesDir : scenesDirs)
        if (fs::is_directory(scenesDir))
            for (auto& e : fs::directory_iterator(scenesDir))
                if (e.is_regular_file() && e.path().extension() == ".json") scenes.push_back(e.path());
    std::sort(scenes.begin(), scenes.end());
    for (auto& p : scenes) {
        std::ifstream f(p);
        json j = json::parse(f, nullptr, false);
        if (j.is_discarded()) continue;  // the scene checker reports bad JSON
        std::set<std::string> keys;
        collectSceneArt(j, keys);
        for (auto& k : keys)
            if (!known.count(k))
                ok = fail("scene " + p.string() + " names art '" + k + "', but there is no " + k +
                          ".svg in the art folders");
    }
    if (!ok) return 1;

    for (auto& a : arts) ok = render(a, ppu) && ok;
    if (!ok) return 1;

    std::map<std::string, std::vector<Art*>> groups;
    for (auto& a : arts) {
        auto slash = a.key.rfind('/');
        groups[slash == std::string::npos ? "" : a.key.substr(0, slash)].push_back(&a);
    }

    fs::create_directories(outDir);
    for (auto& e : fs::directory_iterator(outDir))
        if (e.path().extension() == ".png") fs::remove(e.path());

    json index;
    index["ppu"] = ppu;
    index["pad"] = kPad;  // what a page repacked elsewhere (the web page's first) must copy too
    index["pages"] = json::array();
    index["sprites"] = json::object();
    for (auto& [group, members] : groups) {
        std::vector<Page> pages = pack(members, group);
        int base = int(index["pages"].size());
        for (size_t p = 0; p < pages.size(); ++p) {
            Page& pg = pages[p];
            pg.file = fileSafe(group) + "-" + std::to_string(p) + ".png";
            cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pg.w, pg.h);
            cairo_surface_flush(surf);
            for (Art* a : members)
                if (a->page == int(p)) blit(surf, *a);
            cairo_surface_mark_dirty(surf);
            std::string path = outDir + "/" + pg.file;
            if (!writePage(surf, path)) {
                cairo_surface_destroy(surf);
                return fail("cannot write " + path), 1;
            }
            cairo_surface_destroy(surf);
            index["pages"].push_back({{"file", pg.file}, {"group", group}, {"w", pg.w}, {"h", pg.h}});
        }
        for (Art* a : members)
            index["sprites"][a->key] = {{"page", base + a->page}, {"x", a->x}, {"y", a->y}, {"w", a->pw},
                                        {"h", a->ph}, {"size", {a->worldW, a->worldH}}};
    }
    for (auto& a : arts) cairo_surface_destroy(a.pixels);

    std::string tmp = outDir + "/index.json.tmp";
    {
        std::ofstream f(tmp);
        f << index.dump(1) << "\n";
        if (!f) return fail("cannot write " + tmp), 1;
    }
    fs::rename(tmp, outDir + "/index.json");
    std::cout << "artcook: " << arts.size() << " sprites, " << index["pages"].size() << " pages at " << ppu
              << " px per unit\n";
    return 0;
}
