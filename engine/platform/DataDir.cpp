#include "engine/platform/DataDir.h"

#include "engine/platform/Log.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace Engine {

namespace {

// An unset or empty variable counts as absent.
std::optional<std::string> Env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

} // namespace

std::filesystem::path DefaultDataDir() {
    // A relative XDG_DATA_HOME is invalid by the base-directory rules and is ignored.
    if (auto xdg = Env("XDG_DATA_HOME"); xdg && std::filesystem::path(*xdg).is_absolute()) {
        return std::filesystem::path(*xdg) / "vantage";
    }
    if (auto home = Env("HOME")) {
        return std::filesystem::path(*home) / ".local" / "share" / "vantage";
    }
    return {};
}

std::filesystem::path ResolveDataDir(const std::optional<std::string>& flag) {
    std::filesystem::path dir;
    if (flag) {
        if (flag->empty()) {
            throw std::runtime_error("data folder: --data-dir was given an empty path");
        }
        dir = *flag;
    } else {
        dir = DefaultDataDir();
        const std::optional<std::string> xdg = Env("XDG_DATA_HOME");
        const bool xdgIgnored = xdg && !std::filesystem::path(*xdg).is_absolute();
        const std::string ignored =
            xdgIgnored ? "XDG_DATA_HOME ('" + *xdg + "') is relative and ignored" : "";
        if (dir.empty()) {
            throw std::runtime_error("data folder: " +
                                     (xdgIgnored ? ignored + ", and HOME is not set"
                                                 : std::string("neither XDG_DATA_HOME nor HOME is set")) +
                                     "; use --data-dir");
        }
        if (xdgIgnored) {
            Log::Warning("data folder: " + ignored + "; using " + dir.string());
        }
    }
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        throw std::runtime_error("data folder '" + dir.string() + "' cannot be created: " + error.message());
    }
    if (!std::filesystem::is_directory(dir, error)) {
        throw std::runtime_error("data folder '" + dir.string() + "' is not a directory");
    }
    return dir;
}

} // namespace Engine
