#pragma once
// Runs the built game binary as a parent would, and keeps what it printed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

struct Outcome {
    int code;
    std::string out;  // stdout and stderr together
};

// `env` goes before the binary (for example "env -u DISPLAY").
inline Outcome run(const std::string& args, const std::string& env = "") {
    std::string cmd = env + " " + TH_TINYHANDS + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    int rc = pclose(p);
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, out};
}

// A file of this run's own: other checkouts may run the same tests at once.
inline std::string runFile(const std::string& name, const std::string& text) {
    std::string path = ::testing::TempDir() + name + "-" + std::to_string(getpid());
    std::ofstream(path) << text;
    return path;
}
