// Our MD5: the RFC 1321 test suite, and a reference implementation's answers (Python's hashlib) for
// every length around the block and padding boundaries.
#include "core/debugging/Md5.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each byte becomes two lowercase digits, high nibble first, so 0xd4 gives "d4". The bytes must be
// unsigned: the shift then yields 0 to 15, while a negative value would index outside the digit
// table.
std::string Hex(const unsigned char* bytes, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 15]);
    }
    return out;
}

std::string Ours(const std::string& text) {
    const auto digest = GVCore::Debugging::Md5(text);
    return Hex(digest.data(), digest.size());
}

TEST(Md5Test, Rfc1321TestSuite) {
    // The 62-character text leaves no room for the padding in its first block, and the 80-digit
    // text is longer than a block by itself, so these two also cover input that needs a second
    // block.
    const std::pair<const char*, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : cases)
        EXPECT_EQ(Ours(text), digest) << '"' << text << '"';
}

// The first `length` bytes of a text in which every byte value appears.
std::string Text(size_t length) {
    // 37 is odd, so the values repeat only after 256 bytes: 11, 48, 85 and so on, with i = 7
    // wrapping from 270 to 14. Byte 145 is zero, so longer texts also show that hashing does not
    // stop at a NUL.
    std::string text;
    for (size_t i = 0; i < length; ++i)
        text.push_back(static_cast<char>((i * 37 + 11) & 0xff));
    return text;
}

TEST(Md5Test, AgreesWithAReferenceAcrossBlockBoundaries) {
    struct Case {
        const char* name;
        size_t length;
        const char* digest; // hashlib.md5(text).hexdigest()
    };
    // Padding adds at least nine bytes, a marker and an eight-byte length. So 55 + 9 = 64 still
    // fits one block and 56 + 9 = 65 does not; 119 and 120 are the same pair one block later.
    const Case cases[] = {
        {"one byte", 1, "13c8ffd977013703a701cf8e11deac65"},
        {"the longest that pads inside its block", 55, "d872aa0473a24da995ce4ac518ade767"},
        {"the shortest whose length spills into a new block", 56, "e23567645846677c205de80f9779081b"},
        {"one past that", 57, "1fe5e4a27e12484d7203d0b60c21c51f"},
        {"one short of a block", 63, "4775b66278a8fc132ff80923378216cd"},
        {"one block", 64, "71e123b70c7aa64826fcfe472694cd1c"},
        {"one block and a byte", 65, "5949948f26e35203661075214faa3966"},
        {"the longest that pads inside its second block", 119, "87f72c7241c5fe218bb4df8c0aba3232"},
        {"the second block's spill", 120, "bf240b8b7407fba3805adeec63a03b77"},
        {"two blocks", 128, "3e93b378458b77da96b2357c3bda8cc2"},
        {"two blocks and a byte", 129, "d1ae06bbf9128955a34bedb6231eee62"},
        {"200 bytes", 200, "f9914cd8b67085ceb02d1eba3ff2dc0c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ours(Text(c.length)), c.digest) << c.name << " (" << c.length << " bytes)";
    // Every length from 0 to 200: the digest of their 201 digests, joined in order.
    std::string all;
    // One wrong digest among the 201 changes this final one, but it does not tell which length
    // failed.
    for (size_t length = 0; length <= 200; ++length)
        all += Ours(Text(length));
    EXPECT_EQ(Ours(all), "a9b764efdc9393adefd737ca02657c12");
}

} // namespace
