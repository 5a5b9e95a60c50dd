// The documents' examples, taken from the documents themselves, so that they
// cannot drift from the game again: the README's script runs under --strict,
// and ARCHITECTURE.md's scene file passes the checker.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include "support/run_game.h"

namespace {

namespace fs = std::filesystem;

std::string document(const char* name) {
    std::ifstream f(fs::path(TH_ASSETS).parent_path() / name);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The text between `from` and the next `to`, or "" when either is missing.
std::string between(const std::string& text, const std::string& from, const std::string& to) {
    size_t a = text.find(from);
    if (a == std::string::npos) return "";
    a += from.size();
    size_t b = text.find(to, a);
    return b == std::string::npos ? "" : text.substr(a, b - a);
}



TEST(Docs, TheReadmesExampleScriptRunsUnderStrictMode) {
    std::string example = between(document("README.md"), "cat > /tmp/try.txt <<'T'\n", "\nT\n");
    ASSERT_FALSE(example.empty()) << "the README's example script";
    // The command the README gives after it, with this build's binary and a file of our own.
    std::string command = between(document("README.md"), "\nT\nbuild/default/app/tinyhands", "\n");
    ASSERT_NE(command.find("--script /tmp/try.txt"), std::string::npos) << command;
    std::string script = runFile("readme-example.txt", example + "\n");
    Outcome r = run(std::regex_replace(command, std::regex("/tmp/try\\.txt"), script));
    fs::remove(script);
    ASSERT_EQ(r.code, 0) << r.out;
    auto dump = nlohmann::json::parse(r.out.substr(0, r.out.find('\n')), nullptr, false);
    ASSERT_TRUE(dump.is_object()) << r.out;
    EXPECT_EQ(dump["scene"], 1) << "its comment says scene 1 has loaded";
}

TEST(Docs, ArchitecturesExampleSceneFilePassesTheChecker) {
    std::string example = between(document("ARCHITECTURE.md"), "```json\n", "```\n");
    ASSERT_NE(example.find("\"objects\""), std::string::npos) << "the example scene file";
    // Its comments are for the reader; the files are plain JSON.
    std::string file = runFile("architecture-example.json", std::regex_replace(example, std::regex("\\s+//[^\n]*"), ""));
    Outcome r = run("--check-scenes " + file);
    fs::remove(file);
    EXPECT_EQ(r.code, 0) << r.out;
}

}  // namespace
