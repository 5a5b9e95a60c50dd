// The window's atlas decodes the pages the art cooker writes on a fast path of
// its own: its pixels must be those the general PNG decoder (the page's)
// reads from the same files, whatever filters a page's rows use.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <stb/stb_image_write.h>

#include "platform/render/atlas_index.h"
#include "platform/sdl/atlas.h"

namespace fs = std::filesystem;

namespace {

// Every pixel of each page of the atlas in `dir`, as the window decoded it,
// against the general decoder's straight RGBA of the same file.
void expectPagesAsTheGeneralDecoderReadsThem(const std::string& dir) {
    th::sdl::Atlas atlas;
    th::render::AtlasIndex index;
    std::string err;
    ASSERT_TRUE(atlas.load(dir, err)) << err;
    ASSERT_TRUE(index.load(dir, err)) << err;
    ASSERT_GT(atlas.pageCount(), 0u);
    for (int page = 0; page < int(atlas.pageCount()); ++page) {
        SCOPED_TRACE(atlas.pagePath(page));
        std::vector<unsigned char> rgba;
        int w = 0, h = 0;
        ASSERT_TRUE(index.decodePage(page, rgba, w, h, err)) << err;
        void* px = nullptr;
        int pitch = 0;
        ASSERT_TRUE(atlas.lockPixels(page, &px, &pitch)) << atlas.lastError();
        long differ = 0;
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<const uint32_t*>(static_cast<const char*>(px) + y * pitch);
            for (int x = 0; x < w; ++x) {
                const unsigned char* c = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
                uint32_t want = uint32_t(c[3]) << 24 | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
                differ += row[x] != want;
            }
        }
        atlas.unlockPixels(page);
        EXPECT_EQ(differ, 0) << "pixels differ of " << w << "x" << h;
    }
}

void writeIndex(const fs::path& dir, const std::vector<std::pair<std::string, int>>& pages, int w, int h) {
    std::ofstream f(dir / "index.json");
    f << "{\"ppu\": 170, \"pages\": [";
    for (size_t i = 0; i < pages.size(); ++i)
        f << (i ? "," : "") << "{\"file\": \"" << pages[i].first << "\", \"group\": \"t\", \"w\": " << w
          << ", \"h\": " << h << "}";
    f << "], \"sprites\": {}}\n";
}

}  // namespace

TEST(AtlasPages, EveryCookedPageDecodesToTheGeneralDecodersPixels) {
    expectPagesAsTheGeneralDecoderReadsThem(th::sdl::defaultAtlasDir());
}

// Pages from elsewhere (TH_ATLAS) may use any of PNG's five row filters, one
// each or mixed: gradients, noise and clear pixels, so each filter has work.
TEST(AtlasPages, PagesWithEveryRowFilterDecodeAlike) {
    fs::path dir = fs::temp_directory_path() / ("th-atlas-filters-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    constexpr int W = 67, H = 41;
    std::vector<unsigned char> rgba(size_t(W) * H * 4);
    std::mt19937 rng(7);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            unsigned char* c = &rgba[(size_t(y) * W + size_t(x)) * 4];
            bool noise = (x / 8 + y / 8) % 3 == 0;
            c[0] = noise ? uint8_t(rng()) : uint8_t(x * 3);
            c[1] = noise ? uint8_t(rng()) : uint8_t(y * 5);
            c[2] = uint8_t(x * y);
            c[3] = x < 6 ? 0 : noise ? uint8_t(rng()) : 255;
        }
    std::vector<std::pair<std::string, int>> pages;
    for (int filter : {0, 1, 2, 3, 4, -1}) {
        std::string file = "filter" + std::to_string(filter + 1) + ".png";
        stbi_write_force_png_filter = filter;  // -1: each row's best, as stb chooses
        ASSERT_TRUE(stbi_write_png((dir / file).c_str(), W, H, 4, rgba.data(), W * 4));
        pages.push_back({file, filter});
    }
    stbi_write_force_png_filter = -1;
    writeIndex(dir, pages, W, H);
    expectPagesAsTheGeneralDecoderReadsThem(dir.string());
    fs::remove_all(dir);
}

// A page whose compressed rows are damaged is a failure with its file named,
// never a page of wrong pixels.
TEST(AtlasPages, ADamagedPageFailsAndSaysWhich) {
    fs::path dir = fs::temp_directory_path() / ("th-atlas-damaged-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::vector<unsigned char> rgba(64 * 64 * 4, 200);
    ASSERT_TRUE(stbi_write_png((dir / "page.png").c_str(), 64, 64, 4, rgba.data(), 64 * 4));
    std::string bytes;
    {
        std::ifstream f(dir / "page.png", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(f), {});
    }
    size_t idat = bytes.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    for (size_t i = idat + 6; i < idat + 14; ++i) bytes[i] = char(0xff);  // past the zlib header
    std::ofstream(dir / "page.png", std::ios::binary) << bytes;
    writeIndex(dir, {{"page.png", 0}}, 64, 64);
    th::sdl::Atlas atlas;
    std::string err;
    ASSERT_TRUE(atlas.load(dir.string(), err)) << err;
    EXPECT_FALSE(atlas.decoded(0));
    EXPECT_NE(atlas.lastError().find("page.png"), std::string::npos) << atlas.lastError();
    void* px = nullptr;
    int pitch = 0;
    EXPECT_FALSE(atlas.lockPixels(0, &px, &pitch));
    fs::remove_all(dir);
}

// An index whose rectangles or sizes no page could hold is refused at load,
// before a painter computes with them (a height of 2^31-1 overflowed there).
TEST(AtlasIndex, EveryRectangleLiesInItsPageAndEverySizeIsOneASpriteCanHave) {
    fs::path dir = fs::temp_directory_path() / ("th-atlas-index-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto index = [](const std::string& page, const std::string& sprite) {
        return "{\"ppu\": 170, \"pages\": [" + page + "], \"sprites\": {\"a\": " + sprite + "}}";
    };
    const std::string page = R"({"file": "t-0.png", "w": 64, "h": 32})";
    const std::string fine = R"({"page": 0, "x": 8, "y": 0, "w": 56, "h": 32, "size": [0.5, 0.25]})";
    struct Case {
        const char* what;
        std::string text;
        const char* says;  // nullptr: it loads
    } cases[] = {
        {"a sprite that fills its page to the edge", index(page, fine), nullptr},
        {"taller than its page", index(page, R"({"page": 0, "x": 0, "y": 0, "w": 8, "h": 2147483647, "size": [1, 1]})"),
         "sprite a: \"h\" is not a whole number from 1 to 32"},
        {"past its page's right edge", index(page, R"({"page": 0, "x": 60, "y": 0, "w": 8, "h": 8, "size": [1, 1]})"),
         "sprite a: \"w\" is not a whole number from 1 to 4"},
        {"outside its page", index(page, R"({"page": 0, "x": -1, "y": 0, "w": 8, "h": 8, "size": [1, 1]})"), "\"x\""},
        {"a size beyond a float", index(page, R"({"page": 0, "x": 0, "y": 0, "w": 8, "h": 8, "size": [1e39, 1e39]})"),
         "sprite a: \"size\" is not within 0 to 100 world units a side"},
        {"a fractional corner", index(page, R"({"page": 0, "x": 0.5, "y": 0, "w": 8, "h": 8, "size": [1, 1]})"), "\"x\""},
        {"no such page", index(page, R"({"page": 1, "x": 0, "y": 0, "w": 8, "h": 8, "size": [1, 1]})"), "\"page\""},
        {"a page beyond any cooked", index(R"({"file": "t-0.png", "w": 100000, "h": 32})", fine), "\"w\""},
        {"a page outside the folder", index(R"({"file": "../t-0.png", "w": 64, "h": 32})", fine), "not a file name"},
    };
    for (auto& c : cases) {
        std::ofstream(dir / "index.json") << c.text;
        th::render::AtlasIndex atlas;
        std::string err;
        bool loaded = atlas.load(dir.string(), err, false);
        if (!c.says) {
            EXPECT_TRUE(loaded) << c.what << ": " << err;
            continue;
        }
        EXPECT_FALSE(loaded) << c.what;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.what << ": " << err;
    }
    fs::remove_all(dir);
}
