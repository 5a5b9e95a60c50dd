#pragma once
// Whole files read through C stdio: one reader for the engine's data (scenes,
// recipes, the atlas index, fonts), and no iostreams, whose locale machinery
// is a large share of the web build's code.
#include <optional>
#include <string>

namespace th {

// The file's bytes; nothing when it cannot be opened or read to its end.
std::optional<std::string> readFile(const std::string& path);

// True when the path names a file that opens for reading.
bool fileReadable(const std::string& path);

}  // namespace th
