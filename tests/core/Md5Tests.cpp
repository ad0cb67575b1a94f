// The MD5 of our own (used where libcrypto is not linked): the RFC 1321 test suite, and libcrypto's
// answer for every length around the block and padding boundaries.
#include "core/debugging/Md5.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

namespace {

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

TEST(Md5Test, AgreesWithLibcryptoAcrossBlockBoundaries) {
    std::string text;
    for (int length = 0; length <= 200; ++length) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        ASSERT_EQ(EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr), 1);
        EXPECT_EQ(Ours(text), Hex(digest, size)) << "length " << length;
        text.push_back(static_cast<char>((length * 37 + 11) & 0xff)); // every byte value appears
    }
}

} // namespace
