// Files and folders for game code. Nothing here throws on an I/O failure: the call reports it by
// returning false (or nullopt) and the caller decides what that means. Text is UTF-8 and is read and
// written byte for byte (no line-ending or byte-order-mark translation).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Engine::Files {

// True for an existing file or folder.
bool Exists(const std::filesystem::path& path);
// Removes a file (or an empty folder). False when it is missing or cannot be removed.
bool Delete(const std::filesystem::path& path);
// Copies a file. With overwrite false, an existing target is left alone and the call returns false.
bool Copy(const std::filesystem::path& from, const std::filesystem::path& to, bool overwrite);
// Moves (renames) a file or folder; across file systems a file is copied and then removed.
// An existing target file is replaced.
bool Move(const std::filesystem::path& from, const std::filesystem::path& to);
// Appends the text to the file, creating the file when missing (not its folder).
bool AppendText(const std::filesystem::path& path, std::string_view utf8);
// The whole file; nullopt when it is missing or cannot be read.
std::optional<std::string> ReadAllText(const std::filesystem::path& path);
// Creates or replaces the file atomically: the text goes to a temporary file beside it, is flushed to
// the disk, and the temporary file is renamed over the target. A reader sees the old or the new text,
// never a mix, even if the process dies half-way.
bool WriteAllText(const std::filesystem::path& path, std::string_view utf8);
// Creates the folder and its parents; true when the folder exists afterwards.
bool CreateDirectories(const std::filesystem::path& path);
// True when `path` is `root` or lies under it, comparing their elements as they are (both already in
// their canonical form: nothing here resolves "..", links or case).
bool IsInside(const std::filesystem::path& root, const std::filesystem::path& path);

} // namespace Engine::Files
