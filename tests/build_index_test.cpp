// The names the code loads scenes by are the build table's own.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/menu_launch.h"
#include "shared/build_index.h"

namespace {

TEST(BuildIndex, EachNameIsTheTablesScene) {
    // A scene's position in this array is its build index, so swapping two listed files fails the
    // test.
    auto table = nlohmann::json::parse(menutest::readText(th::defaultAssetsDir() + "/scenes/index.json"))["scenes"];
    namespace s = game::scene;
    const std::pair<int, const char*> names[] = {
        {s::kMenu, "menu.json"}, {s::kTenPieces, "s1.json"}, {s::kLightAndWire, "s2.json"},
        {s::kFishTank, "s3.json"}, {s::kMini, "mini.json"}, {s::kBath, "s4.json"},
        {s::kRebuild, "s5.json"}, {s::kFeeding, "s6.json"}, {s::kBreak, "break.json"},
    };
    for (auto [index, file] : names) {
        // The cast turns a negative index into a huge one, so this stops the test before the
        // lookup below at either end.
        ASSERT_LT(size_t(index), table.size()) << file;
        EXPECT_EQ(table[size_t(index)], file) << "build index " << index;
    }
}

}  // namespace
