// The data folder: where the preference store and the debug log files live.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace Engine {

// The folder named by --data-dir when given, else $XDG_DATA_HOME/vantage (when that is set to an
// absolute path), else $HOME/.local/share/vantage. The folder is created. Throws std::runtime_error
// naming the path when it cannot be created or is not a directory, or when no folder can be worked
// out (an empty flag, or neither variable set).
std::filesystem::path ResolveDataDir(const std::optional<std::string>& flag);

// The same choice without the flag and without creating anything; empty when it cannot be worked out.
std::filesystem::path DefaultDataDir();

} // namespace Engine
