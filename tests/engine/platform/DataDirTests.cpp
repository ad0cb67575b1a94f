/*
 * Checks which data folder is chosen from the command-line flag, XDG_DATA_HOME and HOME, in that
 * order, and how unusable values are reported. ResolveDataDir makes the folder or throws,
 * FindDataDir gives the path without making anything, and DefaultDataDir answers with an empty
 * path when neither variable can be used. The tests steer these functions through the process
 * environment, so the lifetime of each ScopedEnv decides what a call sees. Since the environment
 * is shared by the whole process, the tests must not run on parallel threads.
 */
#include "engine/platform/DataDir.h"
#include "engine/platform/Log.h"

#include "tests/support/Files.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <stdexcept>

using TestSupport::TempDir;
using TestSupport::WriteBytes;
namespace fs = std::filesystem;

namespace {

// Sets (or, with nullptr, unsets) an environment variable and restores it afterwards.
class ScopedEnv {
public:
    // The old value is copied before the variable changes, since setenv can invalidate what getenv
    // returned. A null value unsets the variable, while "" leaves it set but empty.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // An empty m_old means that the variable did not exist before, which is different from having
    // held an empty string.
    ~ScopedEnv() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }
    // A copy would restore the variable a second time, possibly after someone else had changed it.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // The name is not copied, so it must outlive the guard; the callers pass string literals.
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(DataDirTest, FlagThenXdgThenHome) {
    TempDir dir;
    const std::string home = (dir / "home").string();
    const std::string xdg = (dir / "xdg").string();
    struct Case {
        const char* what;
        // No value means that the flag was not given, which is not the same as an empty flag.
        std::optional<std::string> flag;
        const char* xdg;
        fs::path expected;
    };
    const Case cases[] = {
        {"flag wins", (dir / "flag" / "deep").string(), xdg.c_str(), dir / "flag" / "deep"},
        {"XDG_DATA_HOME", std::nullopt, xdg.c_str(), dir / "xdg" / "vantage"},
        {"empty XDG_DATA_HOME is unset", std::nullopt, "", dir / "home" / ".local" / "share" / "vantage"},
        {"relative XDG_DATA_HOME is ignored", std::nullopt, "rel",
         dir / "home" / ".local" / "share" / "vantage"},
        {"no XDG_DATA_HOME", std::nullopt, nullptr, dir / "home" / ".local" / "share" / "vantage"},
    };
    // HOME is usable in every case, so a wrong order of precedence shows up as a wrong path and
    // not as an error.
    ScopedEnv homeEnv("HOME", home.c_str());
    for (const Case& c : cases) {
        // The guard is made anew in each round and undone at its end, so no case sees the value of
        // the one before.
        ScopedEnv xdgEnv("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(Engine::ResolveDataDir(c.flag), c.expected) << c.what;
        // Resolving also makes missing parents, as with flag/deep, where neither level exists
        // beforehand.
        EXPECT_TRUE(fs::is_directory(c.expected)) << c.what;
    }
    EXPECT_FALSE(fs::exists("rel")) << "nothing is created relative to the working folder";
}

TEST(DataDirTest, FailureNamesThePath) {
    TempDir dir;
    WriteBytes(dir / "file", "x");
    const std::string underFile = (dir / "file" / "vantage").string();
    const std::string isFile = (dir / "file").string();
    // In the first path a regular file stands where a parent folder is needed; in the second the
    // file is the requested folder itself.
    for (const std::string& flag : {underFile, isFile}) {
        try {
            Engine::ResolveDataDir(flag);
            ADD_FAILURE() << "no error for " << flag;
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(flag), std::string::npos) << error.what();
        }
    }
    // A flag that was given but is empty is an error and does not fall through to the environment.
    EXPECT_THROW(Engine::ResolveDataDir(std::string()), std::runtime_error);
    ScopedEnv homeEnv("HOME", nullptr);
    ScopedEnv xdgEnv("XDG_DATA_HOME", nullptr);
    EXPECT_THROW(Engine::ResolveDataDir(std::nullopt), std::runtime_error);
}

// A relative XDG_DATA_HOME is said to be relative and ignored, not unset.
TEST(DataDirTest, ARelativeXdgDataHomeIsSaidToBeIgnored) {
    TempDir dir;
    ScopedEnv xdgEnv("XDG_DATA_HOME", "rel");
    {
        // The inner block ends this guard before HOME gets a usable value below.
        ScopedEnv homeEnv("HOME", nullptr);
        try {
            Engine::ResolveDataDir(std::nullopt);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()),
                      "data folder: XDG_DATA_HOME ('rel') is relative and ignored, and HOME is not set; use "
                      "--data-dir");
        }
    }
    ScopedEnv homeEnv("HOME", dir.Str().c_str());
    // The capture has to exist before the call to record its warning. With a usable HOME, the
    // relative variable no longer stops the call.
    Engine::LogCapture log;
    Engine::ResolveDataDir(std::nullopt);
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "XDG_DATA_HOME ('rel') is relative and ignored"));
}

// A relative HOME is not used as it is (the folder would follow the working folder): both variables
// relative, or HOME alone, leave no folder to use, and the message says why.
TEST(DataDirTest, ARelativeHomeIsIgnoredToo) {
    struct Case {
        const char* xdg;
        const char* message;
    } cases[] = {
        {nullptr, "data folder: HOME ('relhome') is relative and ignored; use --data-dir"},
        {"rel", "data folder: XDG_DATA_HOME ('rel') is relative and ignored, and HOME ('relhome') is "
                "relative and ignored; use --data-dir"},
    };
    ScopedEnv homeEnv("HOME", "relhome");
    for (const Case& c : cases) {
        ScopedEnv xdgEnv("XDG_DATA_HOME", c.xdg);
        try {
            Engine::ResolveDataDir(std::nullopt);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
        // The same unusable variables that make ResolveDataDir throw give an empty path here.
        EXPECT_TRUE(Engine::DefaultDataDir().empty());
    }
    EXPECT_FALSE(fs::exists("relhome")) << "nothing is created relative to the working folder";
}

// An XDG_DATA_HOME that is a link to nothing (a drive not mounted) is refused naming the link, and
// nothing is made where it points; finding the folder without making it makes nothing either.
TEST(DataDirTest, ADanglingLinkIsNamedAndNothingIsCreated) {
    TempDir dir;
    fs::create_symlink(dir / "unmounted", dir / "xdg");
    // The temporary string dies at the end of this statement, which is long enough because setenv
    // copies the value.
    ScopedEnv xdgEnv("XDG_DATA_HOME", (dir / "xdg").string().c_str());
    try {
        Engine::ResolveDataDir(std::nullopt);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what())
                      .find("'" + (dir / "xdg").string() + "' is a link to '" + (dir / "unmounted").string() +
                            "', which does not exist"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_FALSE(fs::exists(dir / "unmounted"));
    // Finding gives the path under the dangling link without raising an error, and adds the
    // vantage subfolder. A path given by flag, as in the next check, is used as it is.
    EXPECT_EQ(Engine::FindDataDir(std::nullopt), dir / "xdg" / "vantage");
    EXPECT_EQ(Engine::FindDataDir((dir / "new").string()), dir / "new");
    EXPECT_FALSE(fs::exists(dir / "new"));
}

} // namespace
