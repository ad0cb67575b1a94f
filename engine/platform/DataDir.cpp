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
    // A relative XDG_DATA_HOME or HOME is invalid by the base-directory rules and is ignored.
    if (auto xdg = Env("XDG_DATA_HOME"); xdg && std::filesystem::path(*xdg).is_absolute()) {
        return std::filesystem::path(*xdg) / "vantage";
    }
    if (auto home = Env("HOME"); home && std::filesystem::path(*home).is_absolute()) {
        return std::filesystem::path(*home) / ".local" / "share" / "vantage";
    }
    return {};
}

std::filesystem::path FindDataDir(const std::optional<std::string>& flag) {
    if (flag) {
        if (flag->empty()) {
            throw std::runtime_error("data folder: --data-dir was given an empty path");
        }
        return *flag;
    }
    const std::filesystem::path dir = DefaultDataDir();
    // What was set but not used, for the message.
    std::string ignored;
    auto note = [&](const char* name, const std::optional<std::string>& value) {
        if (value && !std::filesystem::path(*value).is_absolute()) {
            ignored += (ignored.empty() ? "" : ", and ") + std::string(name) + " ('" + *value +
                       "') is relative and ignored";
        }
    };
    note("XDG_DATA_HOME", Env("XDG_DATA_HOME"));
    if (dir.empty()) {
        const std::optional<std::string> home = Env("HOME");
        note("HOME", home);
        throw std::runtime_error("data folder: " +
                                 (ignored.empty() ? std::string("neither XDG_DATA_HOME nor HOME is set")
                                                  : ignored + (home ? "" : ", and HOME is not set")) +
                                 "; use --data-dir");
    }
    if (!ignored.empty()) {
        Log::Warning("data folder: " + ignored + "; using " + dir.string());
    }
    return dir;
}

std::filesystem::path ResolveDataDir(const std::optional<std::string>& flag) {
    const std::filesystem::path dir = FindDataDir(flag);
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        // A link on the way that leads nowhere (a folder on a drive that is not there) is named: the
        // system's own word for it would be "File exists".
        std::filesystem::path at;
        for (const std::filesystem::path& part : dir) {
            at /= part;
            std::error_code ec;
            if (std::filesystem::is_symlink(std::filesystem::symlink_status(at, ec)) &&
                !std::filesystem::exists(at, ec)) {
                throw std::runtime_error("data folder '" + dir.string() + "' cannot be created: '" +
                                         at.string() + "' is a link to '" +
                                         std::filesystem::read_symlink(at, ec).string() +
                                         "', which does not exist");
            }
        }
        throw std::runtime_error("data folder '" + dir.string() + "' cannot be created: " + error.message());
    }
    if (!std::filesystem::is_directory(dir, error)) {
        throw std::runtime_error("data folder '" + dir.string() + "' is not a directory");
    }
    return dir;
}

} // namespace Engine
