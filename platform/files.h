#pragma once
// Whole files read through one reader for the engine's and the harness's data
// (scripts, scenes, the build index, recipes, the atlas, fonts, string
// tables), with no iostreams, whose locale machinery is a large share of the
// web build's code. Only regular files are read, and each kind of file has a
// size limit far above what the game ships: a path to /dev/zero, a FIFO or a
// huge file is one line of fault, never a hang or the whole memory.
#include <cstddef>
#include <optional>
#include <string>

namespace th {

enum class FileKind { Script, Scene, SceneIndex, Recipe, AtlasIndex, AtlasPage, Font, Strings, Kept };

// The most bytes a file of that kind may hold.
size_t fileLimit(FileKind kind);

// Why the path cannot be read as that kind of file ("is not a regular
// file", "is larger than 1 MiB, the most a scene file may be"); empty when it can.
std::string fileFault(const std::string& path, FileKind kind);

// The file's bytes; nothing, with why in `why`, when it is not a regular file,
// is over its kind's limit, or cannot be opened or read to its end.
std::optional<std::string> readFile(const std::string& path, FileKind kind, std::string* why = nullptr);

// True when the path names a regular file that opens for reading.
bool fileReadable(const std::string& path);

}  // namespace th
