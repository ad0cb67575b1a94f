/*
 * Checks the gzip and Base64 helpers, then the text file helpers, against fixed vectors and
 * against zlib's own reader and writer. Packed text takes the path text, gzip member, Base64 and
 * back, and each stage is also tested alone, so a failure shows which one broke. Malformed,
 * truncated and oversized input must end in a CompressionError. Tests that need a real file make a
 * temporary folder and remove it as their last step.
 */
#include "core/utils/Compression.h"
#include "core/utils/FileUtils.h"
#include "tests/support/CoreFixture.h"

#include <zlib.h>

#include <fstream>

using GVCore::Utils::Compression;
using GVCore::Utils::CompressionError;

namespace {

// Goes through iterators, so bytes above 0x7f and embedded zeros are kept: "\xfb\xff" becomes
// 0xfb, 0xff.
std::vector<std::uint8_t> Bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

// Reads a gzip file through zlib's own file reader (header, CRC and length checked).
std::string ReadWithGzFile(const std::filesystem::path& file) {
    gzFile f = gzopen(file.c_str(), "rb");
    if (f == nullptr)
        return "<cannot open>";
    std::string out;
    char buf[4096];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    // gzread gives 0 at the end of the data and a negative count on an error, so a loop that ended
    // early is not taken for a complete read.
    const bool ok = n == 0 && gzclose(f) == Z_OK;
    return ok ? out : "<read error>";
}

} // namespace

TEST(CompressionTest, Base64MatchesTheStandardVectors) {
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xfb\xff", "+/8="},
    };
    for (const auto& [plain, encoded] : vectors) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(Compression::Base64Encode(Bytes(plain)), encoded);
        EXPECT_EQ(Compression::Base64Decode(encoded), Bytes(plain));
    }
    // Line breaks inside the text are skipped; they do not count towards the groups of four.
    EXPECT_EQ(Compression::Base64Decode("Zm9v\r\nYmFy"), Bytes("foobar"));
}

TEST(CompressionTest, Base64RejectsMalformedText) {
    // In order: a length that is no multiple of four, a character outside the alphabet, three
    // padding signs, data after the padding, and padding in front of a data character.
    for (const char* bad : {"Zm9", "Zm9v!A==", "Z===", "Zg==Zm9v", "Zm=v"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Compression::Base64Decode(bad), CompressionError);
    }
}

TEST(CompressionTest, PackedTextRoundTripsAndIsStandardGzip) {
    std::string text = "{\"MUSIC_ENABLED\":1, \"SFX_ENABLED\":1, \"name\":\"caf\xC3\xA9\"}";
    for (int i = 0; i < 200; ++i)
        text += " padding " + std::to_string(i);
    const std::string packed = Compression::CompressStringGZip(text);
    // The search covers the whole text, so it also proves that the encoder inserts no line breaks.
    EXPECT_EQ(packed.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    EXPECT_EQ(Compression::DecompressStringGZip(packed), text);

    const std::vector<std::uint8_t> gz = Compression::Base64Decode(packed);
    // A gzip member has at least a 10 byte header and an 8 byte trailer. The check is fatal
    // because the lines below index into the data.
    ASSERT_GE(gz.size(), 18u);
    EXPECT_EQ(gz[0], 0x1f);
    EXPECT_EQ(gz[1], 0x8b);
    EXPECT_EQ(gz[2], 8); // deflate
    const auto file = TestSupport::MakeTempDir("core") / "record.gz";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before zlib opens it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(gz.data()), static_cast<std::streamsize>(gz.size()));
    EXPECT_EQ(ReadWithGzFile(file), text);
    std::filesystem::remove_all(file.parent_path());
}

TEST(CompressionTest, ReadsAnyValidGzipMember) {
    // Written by zlib's file writer at the best level, with a different header than ours.
    const auto file = TestSupport::MakeTempDir("core") / "other.gz";
    gzFile f = gzopen(file.c_str(), "wb9");
    ASSERT_NE(f, nullptr);
    gzputs(f, "{\"a\":1}");
    // Closing writes the remaining data and the trailer, so it has to come before the file is read
    // back.
    gzclose(f);
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(Compression::DecompressStringGZip(Compression::Base64Encode(bytes)), "{\"a\":1}");
    std::filesystem::remove_all(file.parent_path());
}

TEST(CompressionTest, RejectsDataThatIsNotGzip) {
    EXPECT_THROW(Compression::DecompressStringGZip(Compression::Base64Encode(Bytes("plain text, not gzip"))),
                 CompressionError);
    std::vector<std::uint8_t> truncated = Compression::GZip("some text that will be cut short");
    // Half of the member is gone, and with it the trailer that holds the checksum and length.
    truncated.resize(truncated.size() / 2);
    EXPECT_THROW(Compression::GUnzip(truncated), CompressionError);
    EXPECT_THROW(Compression::DecompressStringGZip(""), CompressionError);
}

// A few kilobytes of gzip may claim any size once unpacked: unpacking stops at the bound, whether the
// bytes come in one member or in many concatenated ones.
TEST(CompressionTest, UnpackingStopsAtTheBound) {
    const size_t bound = Compression::MAX_UNPACKED_BYTES;
    const std::string atBound(bound, 'z');
    // The bound itself is still allowed; only output beyond it is refused.
    EXPECT_EQ(Compression::GUnzip(Compression::GZip(atBound)).size(), bound);

    const std::vector<std::uint8_t> bomb = Compression::GZip(std::string(4 * bound, '\0'));
    ASSERT_LT(bomb.size(), bound / 100);
    std::vector<std::uint8_t> members;
    // Each piece unpacks to less than the bound, but four exceed it: with a bound of 1000 each
    // gives 251 bytes, 1004 together. A limit counted afresh for each member would miss this.
    const std::vector<std::uint8_t> piece = Compression::GZip(std::string(bound / 4 + 1, '\0'));
    for (int i = 0; i < 4; ++i)
        members.insert(members.end(), piece.begin(), piece.end());
    const std::vector<std::uint8_t>* bombs[] = {&bomb, &members};
    for (const std::vector<std::uint8_t>* packed : bombs) {
        // Caught by hand instead of with EXPECT_THROW, because the message must show that the size
        // bound stopped the work and not some other gzip error.
        try {
            (void)Compression::GUnzip(*packed);
            ADD_FAILURE() << "unpacked past the bound";
        } catch (const CompressionError& e) {
            EXPECT_NE(std::string(e.what()).find("more than"), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(Compression::DecompressStringGZip(Compression::Base64Encode(bomb)), CompressionError);
}

TEST(FileUtilsTest, ReadsWithTheTxtFallbackAndWritesALineBreak) {
    using GVCore::Utils::FileUtils;
    const auto dir = TestSupport::MakeTempDir("core");
    const std::string base = (dir / "notes").string();
    // Neither "notes" nor "notes.txt" exists yet, so the result is empty.
    EXPECT_FALSE(FileUtils::ReadTextFile(base));
    ASSERT_TRUE(FileUtils::WriteTextFile(base + ".txt", "from the txt"));
    EXPECT_EQ(FileUtils::ReadTextFile(base), "from the txt\n");
    ASSERT_TRUE(FileUtils::WriteTextFile(base, "exact name"));
    // Both files exist now, and the exact name wins over the one with ".txt" added.
    EXPECT_EQ(FileUtils::ReadTextFile(base), "exact name\n");
    std::filesystem::remove_all(dir);
}
