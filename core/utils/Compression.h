// Packing of record data: text -> UTF-8 bytes -> gzip (one member, default compression) -> Base64
// (standard alphabet with "+" and "/", "=" padding, no line breaks), and back.
#pragma once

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
    static std::string CompressStringGZip(std::string_view text);
    // Throws CompressionError naming what is wrong.
    static std::string DecompressStringGZip(std::string_view base64);

    // The pieces, for tests and tools.
    static std::vector<std::uint8_t> GZip(std::string_view bytes);
    // Reads one gzip member (and any members concatenated after it).
    static std::string GUnzip(const std::vector<std::uint8_t>& gzip);
    static std::string Base64Encode(const std::vector<std::uint8_t>& bytes);
    // Blanks (space, tab, CR, LF) are skipped; anything else outside the alphabet, a length that is not
    // a multiple of four or misplaced padding throws CompressionError.
    static std::vector<std::uint8_t> Base64Decode(std::string_view text);
};

} // namespace GVCore::Utils
