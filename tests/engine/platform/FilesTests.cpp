/*
 * Tests reading, writing, appending, copying, moving and deleting files, where failure is reported
 * by false or an empty optional and not by an exception. Each test works in a temporary folder and
 * often compares the whole list of names in it, so a stray file left by an operation is noticed.
 * Several checks prepare or read files with the test helpers, so that a fault in one function
 * under test is not hidden by a matching one in another.
 */
#include "engine/platform/Files.h"

#include "tests/support/Files.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace Files = Engine::Files;
using TestSupport::ReadBytes;
using TestSupport::TempDir;
using TestSupport::WriteBytes;
namespace fs = std::filesystem;

namespace {

// Lists files and folders alike. The names are sorted because directory_iterator gives entries in
// no fixed order.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FilesTest, WriteAllTextReplacesTheFileAndLeavesNoTemporaryFile) {
    TempDir dir;
    const fs::path file = dir / "log.txt";
    // The first text is the longer one, so any of it left behind by the second write would show.
    ASSERT_TRUE(Files::WriteAllText(file, "old text that is longer"));
    // The two-byte UTF-8 character and the CRLF must come back byte for byte, without newline
    // translation.
    ASSERT_TRUE(Files::WriteAllText(file, "new \xc3\xa9\r\n"));
    EXPECT_EQ(Files::ReadAllText(file), "new \xc3\xa9\r\n");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"log.txt"});

    EXPECT_FALSE(Files::WriteAllText(dir / "missing" / "x.txt", "x"));
    EXPECT_FALSE(Files::WriteAllText(dir.Path(), "x")) << "a folder is not replaced by a file";
    // Failed writes must clean up too, so the listing is checked again.
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"log.txt"});
}

TEST(FilesTest, ReadAllTextReadsEveryByteWhateverTheSize) {
    TempDir dir;
    // Empty, one byte, a block's edges and several blocks, with zero bytes inside.
    for (size_t size : {size_t{0}, size_t{1}, size_t{65535}, size_t{65536}, size_t{65537}, size_t{200001}}) {
        std::string bytes(size, '\0');
        // The pattern repeats every 251 bytes, which does not divide 65536: the byte at offset
        // 65536 is 175 while the one at 0 is 0. A block that is repeated, dropped or misplaced
        // therefore changes the content.
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i * 7 % 251);
        const fs::path file = dir / ("f" + std::to_string(size));
        WriteBytes(file, bytes);
        EXPECT_EQ(Files::ReadAllText(file), bytes) << size << " bytes";
    }
}

TEST(FilesTest, AppendTextCreatesThenAppends) {
    TempDir dir;
    const fs::path file = dir / "debug.log";
    EXPECT_TRUE(Files::AppendText(file, "first\n"));
    EXPECT_TRUE(Files::AppendText(file, "second \xe2\x9c\x93\n"));
    // Appending nothing succeeds and leaves the file as it was.
    EXPECT_TRUE(Files::AppendText(file, ""));
    EXPECT_EQ(ReadBytes(file), "first\nsecond \xe2\x9c\x93\n");
    // Appending creates a missing file but not a missing folder.
    EXPECT_FALSE(Files::AppendText(dir / "missing" / "debug.log", "x"));
}

TEST(FilesTest, MissingFilesAreReportedNotThrown) {
    TempDir dir;
    const fs::path missing = dir / "missing.txt";
    EXPECT_FALSE(Files::Exists(missing));
    EXPECT_EQ(Files::ReadAllText(missing), std::nullopt);
    EXPECT_EQ(Files::ReadAllText(dir.Path()), std::nullopt);
    EXPECT_FALSE(Files::Delete(missing));
    EXPECT_FALSE(Files::Copy(missing, dir / "copy.txt", true));
    EXPECT_FALSE(Files::Move(missing, dir / "moved.txt"));
    // A copy or move without a source must not leave an empty destination behind.
    EXPECT_TRUE(Names(dir.Path()).empty());
}

TEST(FilesTest, CopyMoveAndDelete) {
    TempDir dir;
    WriteBytes(dir / "a.txt", "a");
    WriteBytes(dir / "b.txt", "b");
    // The last argument allows overwriting; without it an existing destination is kept and the
    // copy fails.
    EXPECT_FALSE(Files::Copy(dir / "a.txt", dir / "b.txt", false));
    EXPECT_EQ(ReadBytes(dir / "b.txt"), "b");
    EXPECT_TRUE(Files::Copy(dir / "a.txt", dir / "b.txt", true));
    EXPECT_EQ(ReadBytes(dir / "b.txt"), "a");

    EXPECT_TRUE(Files::Move(dir / "b.txt", dir / "c.txt"));
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"a.txt", "c.txt"}));
    EXPECT_TRUE(Files::Delete(dir / "c.txt"));
    EXPECT_TRUE(Files::CreateDirectories(dir / "x" / "y"));
    // A folder that already exists counts as success, so the call can be repeated.
    EXPECT_TRUE(Files::CreateDirectories(dir / "x" / "y"));
    // A regular file in the middle of the path cannot serve as a folder.
    EXPECT_FALSE(Files::CreateDirectories(dir / "a.txt" / "z"));
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"a.txt", "x"}));
}

} // namespace
