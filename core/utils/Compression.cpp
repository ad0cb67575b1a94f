/*
 * Turns text into gzip data written as Base64, and back, using zlib for the compression and its
 * own Base64 code. Packing runs GZip and then Base64Encode; unpacking runs Base64Decode and then
 * GUnzip. The functions share no state beyond constant tables, and each zlib stream lives within
 * one call. Bad input is reported by throwing CompressionError, never by returning partial output.
 */
#include "core/utils/Compression.h"

#include <zlib.h>

#include <array>
#include <limits>

namespace GVCore::Utils {

namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverts ALPHABET at compile time. Entries left at -1 mark characters outside it, which is how
// Base64Decode detects them.
constexpr std::array<int8_t, 256> MakeDecodeTable() {
    std::array<int8_t, 256> table{};
    for (auto& v : table)
        v = -1;
    // Stops at 64 so that the terminating zero of the literal does not get an entry.
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(ALPHABET[i])] = static_cast<int8_t>(i);
    return table;
}
constexpr std::array<int8_t, 256> DECODE = MakeDecodeTable();

// gzip wrapper: window bits 15 + 16.
constexpr int GZIP_WINDOW_BITS = 15 + 16;

} // namespace

// Empty text is valid input and still produces a complete gzip member with header and trailer, so
// the result is never empty.
std::vector<std::uint8_t> Compression::GZip(std::string_view bytes) {
    // zlib counts its input in a uInt; a larger size would be cut short by the cast below and only
    // part of the text packed.
    if (bytes.size() > std::numeric_limits<uInt>::max())
        throw CompressionError("gzip: the text is too large");
    // Zeroed fields make zlib use its default allocators.
    z_stream zs{};
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, GZIP_WINDOW_BITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw CompressionError("gzip: the compressor cannot start");
    // The bound is asked for after deflateInit2 so that it covers the chosen settings and the gzip
    // wrapper. A buffer of this size lets a single deflate call finish.
    std::vector<std::uint8_t> out(deflateBound(&zs, static_cast<uLong>(bytes.size())));
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zs.avail_in = static_cast<uInt>(bytes.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    // Read before deflateEnd, while the stream state is still valid; it later trims the buffer
    // from the bound to the real length.
    const size_t produced = zs.total_out;
    deflateEnd(&zs);
    if (rc != Z_STREAM_END)
        throw CompressionError("gzip: compression did not finish");
    out.resize(produced);
    return out;
}

// Unpacks chunk by chunk, since the final size is not known in advance. Each throw statement after
// the start of the stream calls inflateEnd first, because nothing else releases zlib's state.
std::string Compression::GUnzip(const std::vector<std::uint8_t>& gzip, size_t maxBytes) {
    if (gzip.empty())
        throw CompressionError("gunzip: no data");
    if (gzip.size() > std::numeric_limits<uInt>::max())
        throw CompressionError("gunzip: the data is too large");
    z_stream zs{};
    // With these window bits inflate accepts only the gzip format, not a bare zlib or raw deflate
    // stream.
    if (inflateInit2(&zs, GZIP_WINDOW_BITS) != Z_OK)
        throw CompressionError("gunzip: the decompressor cannot start");
    std::string out;
    std::array<unsigned char, 16384> chunk;
    zs.next_in = const_cast<Bytef*>(gzip.data());
    zs.avail_in = static_cast<uInt>(gzip.size());
    for (;;) {
        zs.next_out = chunk.data();
        zs.avail_out = static_cast<uInt>(chunk.size());
        const int rc = inflate(&zs, Z_NO_FLUSH);
        const size_t produced = chunk.size() - zs.avail_out;
        // Tested before appending, so out never exceeds maxBytes and the subtraction cannot wrap.
        // With a limit of 20000, a first chunk of 16384 leaves 3616, and a second chunk of 4000
        // throws. Output of exactly maxBytes is accepted.
        if (produced > maxBytes - out.size()) {
            inflateEnd(&zs);
            throw CompressionError("gunzip: the data unpacks to more than " + std::to_string(maxBytes) +
                                   " bytes");
        }
        out.append(reinterpret_cast<const char*>(chunk.data()), produced);
        if (rc == Z_STREAM_END) {
            if (zs.avail_in == 0)
                break;
            // Another member follows.
            if (inflateReset(&zs) != Z_OK) {
                inflateEnd(&zs);
                throw CompressionError("gunzip: cannot read the next member");
            }
            // The reset keeps the input position, so the next member's text is appended to the
            // same output and counts towards the same limit. Trailing bytes that do not form a
            // member end in an error.
            continue;
        }
        if (rc != Z_OK) {
            // Copied into a string before inflateEnd ends the stream that the message belongs to.
            std::string reason = zs.msg ? zs.msg : "the data is not a gzip stream";
            inflateEnd(&zs);
            throw CompressionError("gunzip: " + reason);
        }
        // Input used up with room left in the chunk means inflate has nothing more to give, yet
        // the end was not reached. A full chunk proves nothing, as more output may be waiting, so
        // the loop goes round again.
        if (zs.avail_in == 0 && zs.avail_out != 0) {
            inflateEnd(&zs);
            throw CompressionError("gunzip: the gzip stream is truncated");
        }
    }
    inflateEnd(&zs);
    return out;
}

std::string Compression::Base64Encode(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    // Rounds up to whole groups of three bytes: 4 bytes give 6 / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes form one 24-bit number that is cut into four 6-bit indexes. "Man" is
        // 0x4D616E, giving 19, 22, 5 and 46, or "TWFu".
        const uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        out.push_back(ALPHABET[(v >> 18) & 63]);
        out.push_back(ALPHABET[(v >> 12) & 63]);
        out.push_back(ALPHABET[(v >> 6) & 63]);
        out.push_back(ALPHABET[v & 63]);
    }
    const size_t rest = bytes.size() - i;
    // One byte fills 8 of the 12 bits that two characters carry, the rest being zero: "M" becomes
    // "TQ==". Two bytes need three characters: "Ma" becomes "TWE=".
    if (rest == 1) {
        const uint32_t v = uint32_t(bytes[i]) << 16;
        out.push_back(ALPHABET[(v >> 18) & 63]);
        out.push_back(ALPHABET[(v >> 12) & 63]);
        out.append("==");
    } else if (rest == 2) {
        const uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8);
        out.push_back(ALPHABET[(v >> 18) & 63]);
        out.push_back(ALPHABET[(v >> 12) & 63]);
        out.push_back(ALPHABET[(v >> 6) & 63]);
        out.push_back('=');
    }
    return out;
}

std::vector<std::uint8_t> Compression::Base64Decode(std::string_view text) {
    // Blanks go first, so the length check and the positions in the error messages refer to the
    // text without them.
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            clean.push_back(c);
    if (clean.size() % 4 != 0)
        throw CompressionError("Base64: the length " + std::to_string(clean.size()) +
                               " is not a multiple of 4");
    std::vector<std::uint8_t> out;
    out.reserve(clean.size() / 4 * 3);
    for (size_t i = 0; i < clean.size(); i += 4) {
        const bool last = i + 4 == clean.size();
        int pad = 0;
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char c = clean[i + k];
            if (c == '=') {
                // Padding only in the last two places of the last quantum.
                if (!last || k < 2)
                    throw CompressionError("Base64: misplaced padding at position " + std::to_string(i + k));
                ++pad;
                // Padding still shifts, which keeps the first byte in bits 16 to 23 whatever the
                // padding: "TQ==" gives 0x4D0000.
                v <<= 6;
                continue;
            }
            if (pad > 0)
                throw CompressionError("Base64: data after padding at position " + std::to_string(i + k));
            // The cast matters where char is signed: bytes from 0x80 up would otherwise become
            // negative indexes.
            const int d = DECODE[static_cast<unsigned char>(c)];
            if (d < 0)
                throw CompressionError("Base64: invalid character at position " + std::to_string(i + k));
            v = (v << 6) | static_cast<uint32_t>(d);
        }
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        // Each "=" stands for one byte less, so a quantum yields three, two or one bytes.
        if (pad < 2)
            out.push_back(static_cast<std::uint8_t>(v >> 8));
        if (pad < 1)
            out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

std::string Compression::CompressStringGZip(std::string_view text) {
    return Base64Encode(GZip(text));
}

// Empty or all-blank text decodes to no bytes, which GUnzip rejects; packed empty text, by
// contrast, unpacks to an empty string. The default size limit applies.
std::string Compression::DecompressStringGZip(std::string_view base64) {
    return GUnzip(Base64Decode(base64));
}

} // namespace GVCore::Utils
