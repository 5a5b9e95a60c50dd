#pragma once
// The cooked art atlas as data: index.json plus PNG pages written by
// tools/artcook. Backends turn pages into their own textures on first use.
#include <string>
#include <unordered_map>
#include <vector>

#include "../math.h"

namespace th::render {

struct AtlasSprite {
    int page = 0;
    int x = 0, y = 0, w = 0, h = 0;  // pixels in the page
    Vec2 size{};                     // world units
};

class AtlasIndex {
public:
    // Reads index.json; with `checkPages`, also that every page is a whole PNG
    // of its size (the web page leaves that to the browser that decodes them).
    bool load(const std::string& dir, std::string& error, bool checkPages = true);
    float ppu() const { return ppu_; }
    const AtlasSprite* find(const std::string& key) const;
    size_t pageCount() const { return pages_.size(); }
    int pageWidth(int page) const { return pages_[size_t(page)].w; }
    int pageHeight(int page) const { return pages_[size_t(page)].h; }
    std::string pagePath(int page) const { return dir_ + "/" + pages_[size_t(page)].file; }
    // Decodes a page to straight RGBA; false with a reason on failure.
    bool decodePage(int page, std::vector<unsigned char>& rgba, int& w, int& h, std::string& error) const;

private:
    struct Page {
        std::string file;
        int w = 0, h = 0;
    };
    std::string dir_;
    float ppu_ = 170;
    std::vector<Page> pages_;
    std::unordered_map<std::string, AtlasSprite> sprites_;
};

}  // namespace th::render
