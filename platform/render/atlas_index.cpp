/*
 * Loads the cooked atlas index into tables of pages and sprites, then finds sprites by key and
 * decodes single pages on request. load must succeed first: it rejects any sprite whose page is
 * out of range, and the page accessors in the header index the table unchecked on that strength.
 * Failures come back as false with a reason, and the tables may then be partly filled.
 */
#include "atlas_index.h"

#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include <stb/stb_image.h>

#include "../files.h"

namespace th::render {

namespace {

// A page the cook wrote whole: a PNG of the size the index says, ending in
// its IEND chunk. Pages are decoded when first drawn; this finds a truncated
// one at start-up without decoding it.
std::string checkPage(const std::string& path, int w, int h) {
    int pw = 0, ph = 0, n = 0;
    // stbi_info reads just the header, so comparing sizes costs no pixel decoding.
    if (!stbi_info(path.c_str(), &pw, &ph, &n)) return path + ": not a PNG image (rebuild the th_atlas target)";
    if (pw != w || ph != h) return path + ": not the size the atlas index gives (rebuild the th_atlas target)";
    static const unsigned char iend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    unsigned char tail[12] = {};
    std::FILE* f = std::fopen(path.c_str(), "rb");
    // The chain stops at the first failure, so a file that cannot be opened, or is too short to
    // seek back 12 bytes, also counts as truncated.
    bool whole = f && std::fseek(f, -12, SEEK_END) == 0 && std::fread(tail, 1, 12, f) == 12 &&
                 std::memcmp(tail, iend, 12) == 0;
    if (f) std::fclose(f);
    if (!whole) return path + ": truncated PNG image (rebuild the th_atlas target)";
    return {};
}

}  // namespace

bool AtlasIndex::load(const std::string& dir, std::string& error, bool checkPages) {
    dir_ = dir;
    auto text = readFile(dir + "/index.json");
    if (!text) {
        error = dir + "/index.json: no cooked atlas (build the th_atlas target, or set TH_ATLAS)";
        return false;
    }
    // With exceptions turned off a syntax error gives a discarded value, which is thrown below so
    // that it shares the handler for missing or mistyped fields.
    auto j = nlohmann::json::parse(*text, nullptr, false);
    try {
        if (j.is_discarded()) throw std::runtime_error("not JSON");
        ppu_ = j.at("ppu").get<float>();
        // Pages come before sprites because each sprite's page number is checked against this
        // table.
        for (auto& p : j.at("pages")) pages_.push_back({p.at("file").get<std::string>(), p.at("w"), p.at("h")});
        for (auto& [key, s] : j.at("sprites").items()) {
            AtlasSprite a;
            a.page = s.at("page");
            a.x = s.at("x");
            a.y = s.at("y");
            a.w = s.at("w");
            a.h = s.at("h");
            a.size = {s.at("size")[0].get<float>(), s.at("size")[1].get<float>()};
            if (a.page < 0 || size_t(a.page) >= pages_.size()) throw std::runtime_error("bad page for " + key);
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

// The pointer refers to the map's own entry; an unknown key gives null.
const AtlasSprite* AtlasIndex::find(const std::string& key) const {
    auto it = sprites_.find(key);
    return it == sprites_.end() ? nullptr : &it->second;
}

bool AtlasIndex::decodePage(int page, std::vector<unsigned char>& rgba, int& w, int& h, std::string& error) const {
    if (page < 0 || size_t(page) >= pages_.size()) {
        error = "atlas: no page " + std::to_string(page);
        return false;
    }
    std::string path = pagePath(page);
    int n = 0;
    // Asking for 4 channels fixes the buffer at w * h * 4 bytes, whatever count the file itself
    // has (reported in n).
    unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!px) {
        error = path + ": " + stbi_failure_reason();
        return false;
    }
    rgba.assign(px, px + size_t(w) * size_t(h) * 4);
    stbi_image_free(px);
    return true;
}

}  // namespace th::render
