// Packing of record data: text -> UTF-8 bytes -> gzip (one member, default compression) -> Base64
// (standard alphabet with "+" and "/", "=" padding, no line breaks), and back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace GVCore::Utils {

// Text that is not Base64, or bytes that are not a gzip stream.
class CompressionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Compression {
public:
    // The most that one packed text may unpack to. A record is a few kilobytes; a few kilobytes of gzip
    // can claim gigabytes, so unpacking stops here and the data counts as damaged.
    static constexpr size_t MAX_UNPACKED_BYTES = 4 * 1024 * 1024;

    static std::string CompressStringGZip(std::string_view text);
    // Throws CompressionError naming what is wrong.
    static std::string DecompressStringGZip(std::string_view base64);

    // The pieces, for tests and tools.
    static std::vector<std::uint8_t> GZip(std::string_view bytes);
    // Reads one gzip member (and any members concatenated after it); throws CompressionError once the
    // text would grow past maxBytes.
    static std::string GUnzip(const std::vector<std::uint8_t>& gzip, size_t maxBytes = MAX_UNPACKED_BYTES);
    static std::string Base64Encode(const std::vector<std::uint8_t>& bytes);
    // Blanks (space, tab, CR, LF) are skipped; anything else outside the alphabet, a length that is not
    // a multiple of four or misplaced padding throws CompressionError.
    static std::vector<std::uint8_t> Base64Decode(std::string_view text);
};

} // namespace GVCore::Utils
