// The data folder: where the preference store and the debug log files live.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace Engine {

// The folder named by --data-dir when given, else $XDG_DATA_HOME/vantage (when that is set to an
// absolute path), else $HOME/.local/share/vantage (when that is absolute). The folder is created.
// Throws std::runtime_error naming the path when it cannot be created (a link on the way to nothing is
// named) or is not a directory, or when no folder can be worked out (an empty flag, or neither
// variable set to an absolute path).
std::filesystem::path ResolveDataDir(const std::optional<std::string>& flag);

// The same folder, and the same errors for working it out, without creating anything (a reader of
// the folder, such as --dump-prefs).
std::filesystem::path FindDataDir(const std::optional<std::string>& flag);

// The same choice without the flag and without creating anything; empty when it cannot be worked out.
std::filesystem::path DefaultDataDir();

} // namespace Engine
