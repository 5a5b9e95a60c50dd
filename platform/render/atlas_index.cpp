/*
 * Reads the atlas index into pages and sprites, checking each number before it is kept, so that
 * later lookups can rely on the ranges. load() takes the pages first, since a sprite's rectangle
 * is checked against its page, and can then test the page files without decoding them. find() and
 * decodePage() work from what load() stored; pixels are decoded on request and not kept here.
 */
#include "atlas_index.h"

#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include <stb/stb_image.h>

#include "../files.h"
#include "../json_text.h"

namespace th::render {

namespace {

// A page the cook wrote whole: a PNG of the size the index says, ending in
// its IEND chunk. Pages are decoded when first drawn; this finds a truncated
// one at start-up without decoding it.
std::string checkPage(const std::string& path, int w, int h) {
    if (std::string why = fileFault(path, FileKind::AtlasPage); !why.empty())
        return path + ": an atlas page that " + why + " (rebuild the th_atlas target)";
    int pw = 0, ph = 0, n = 0;
    // stbi_info reads the header without decoding the pixels, which is enough to compare sizes.
    if (!stbi_info(path.c_str(), &pw, &ph, &n)) return path + ": not a PNG image (rebuild the th_atlas target)";
    if (pw != w || ph != h) return path + ": not the size the atlas index gives (rebuild the th_atlas target)";
    static const unsigned char iend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    unsigned char tail[12] = {};
    std::FILE* f = std::fopen(path.c_str(), "rb");
    // A file shorter than 12 bytes fails at the seek and one that did not open fails at the first
    // test, so both are reported as truncated.
    bool whole = f && std::fseek(f, -12, SEEK_END) == 0 && std::fread(tail, 1, 12, f) == 12 &&
                 std::memcmp(tail, iend, 12) == 0;
    if (f) std::fclose(f);
    if (!whole) return path + ": truncated PNG image (rebuild the th_atlas target)";
    return {};
}

// The largest page the cook writes is 2048 px square; a sprite is at most a
// page, and at most this many world units a side.
constexpr int kMaxPageSide = 8192;
constexpr float kMaxSpriteUnits = 100;

int whole(const nlohmann::json& j, const char* key, int lo, int hi, const std::string& what) {
    const auto& v = j.at(key);
    // Compared as 64 bits before the cast to int: 4294967297 would otherwise turn into 1 and pass.
    // A missing key throws from at().
    if (!v.is_number_integer() || v.get<int64_t>() < lo || v.get<int64_t>() > hi)
        throw std::runtime_error(what + ": \"" + key + "\" is not a whole number from " + std::to_string(lo) + " to " +
                                 std::to_string(hi));
    return int(v.get<int64_t>());
}

}  // namespace

// Expects a fresh object: pages and sprites are added to those already held, and after a failure
// the ones read so far remain.
bool AtlasIndex::load(const std::string& dir, std::string& error, bool checkPages) {
    dir_ = dir;
    std::string why;
    auto text = readFile(dir + "/index.json", FileKind::AtlasIndex, &why);
    if (!text) {
        error = dir + "/index.json: " + (why == "cannot be opened" ? "no cooked atlas (build the th_atlas target, or set TH_ATLAS)"
                                                                   : "the atlas index " + why);
        return false;
    }
    JsonFault fault;
    auto parsed = parseJsonText(*text, fault);
    // Faults found in the index are thrown, by whole(), at() and get() as well as by the tests
    // here, so that one catch can put the file's name before the reason.
    try {
        if (!parsed) throw std::runtime_error("not JSON");
        const nlohmann::json& j = *parsed;
        const auto& ppu = j.at("ppu");
        // Written as a negated range so that NaN, which fails both comparisons, is refused too.
        if (!ppu.is_number() || !(ppu.get<double>() >= 1 && ppu.get<double>() <= 10000))
            throw std::runtime_error("\"ppu\" is not a number from 1 to 10000");
        ppu_ = float(ppu.get<double>());
        for (auto& p : j.at("pages")) {
            std::string file = p.at("file").get<std::string>();
            // A file beside the index, never a path out of it.
            if (file.empty() || file.find('/') != std::string::npos || file.find('\\') != std::string::npos || file[0] == '.')
                throw std::runtime_error("a page's \"file\" is not a file name in the atlas folder");
            int w = whole(p, "w", 1, kMaxPageSide, "page " + file), h = whole(p, "h", 1, kMaxPageSide, "page " + file);
            pages_.push_back({file, w, h});
        }
        for (auto& [key, s] : j.at("sprites").items()) {
            AtlasSprite a;
            // With no pages the upper limit is -1, so a sprite is refused before pages_ is
            // indexed.
            a.page = whole(s, "page", 0, int(pages_.size()) - 1, "sprite " + key);
            const Page& page = pages_[size_t(a.page)];
            // Its rectangle lies within its page.
            a.x = whole(s, "x", 0, page.w - 1, "sprite " + key);
            a.y = whole(s, "y", 0, page.h - 1, "sprite " + key);
            // The limit is what the page has left beyond x: on a page 2048 wide, x = 2000 allows a
            // width of 1 to 48. As x is at most page.w - 1, at least one pixel remains.
            a.w = whole(s, "w", 1, page.w - a.x, "sprite " + key);
            a.h = whole(s, "h", 1, page.h - a.y, "sprite " + key);
            const auto& size = s.at("size");
            if (!size.is_array() || size.size() != 2 || !size[0].is_number() || !size[1].is_number())
                throw std::runtime_error("sprite " + key + ": \"size\" is not two numbers");
            double sw = size[0].get<double>(), sh = size[1].get<double>();
            if (!(sw > 0 && sw <= kMaxSpriteUnits && sh > 0 && sh <= kMaxSpriteUnits))
                throw std::runtime_error("sprite " + key + ": \"size\" is not within 0 to " +
                                         std::to_string(int(kMaxSpriteUnits)) + " world units a side");
            a.size = {float(sw), float(sh)};
            sprites_.emplace(key, a);
        }
    } catch (const std::exception& e) {
        error = dir + "/index.json: " + e.what();
        return false;
    }
    if (!checkPages) return true;
    for (auto& p : pages_)
        if (error = checkPage(dir + "/" + p.file, p.w, p.h); !error.empty()) return false;
    return true;
}

// The pointer leads into sprites_, so it must not outlive this object.
const AtlasSprite* AtlasIndex::find(const std::string& key) const {
    auto it = sprites_.find(key);
    return it == sprites_.end() ? nullptr : &it->second;
}

bool AtlasIndex::decodePage(int page, std::vector<unsigned char>& rgba, int& w, int& h, std::string& error) const {
    // pagePath() indexes without a check of its own, so the range is tested first.
    if (page < 0 || size_t(page) >= pages_.size()) {
        error = "atlas: no page " + std::to_string(page);
        return false;
    }
    std::string path = pagePath(page), why;
    auto file = readFile(path, FileKind::AtlasPage, &why);
    if (!file) {
        error = path + ": an atlas page that " + why;
        return false;
    }
    int n = 0;
    // The 4 asks for RGBA whatever the file holds; n receives the file's own channel count and is
    // not used.
    unsigned char* px = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file->data()), int(file->size()), &w, &h, &n, 4);
    if (!px) {
        error = path + ": " + stbi_failure_reason();
        return false;
    }
    // Widened before multiplying, so the byte count is not computed in int. The copy lets stb's
    // buffer be freed at once.
    rgba.assign(px, px + size_t(w) * size_t(h) * 4);
    stbi_image_free(px);
    return true;
}

}  // namespace th::render
