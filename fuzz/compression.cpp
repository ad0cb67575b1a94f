// Base64 and gzip unpacking from arbitrary bytes. The first byte picks the path:
//   0: the input as Base64 text, unpacked to text (the "data" member of a record);
//   1: the input as gzip bytes, unpacked (the inner layer, which Base64 hides from the fuzzer);
//   2: the input packed and unpacked again, which must give it back.
// Bad input may only ever be refused with GVCore::Utils::CompressionError.
#include "core/utils/Compression.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using GVCore::Utils::Compression;
using GVCore::Utils::CompressionError;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 3 == 2) {
        // Packing any text must work, and unpacking must give it back; no error is expected here.
        if (Compression::DecompressStringGZip(Compression::CompressStringGZip(rest)) != rest)
            __builtin_trap();
        const std::vector<std::uint8_t> bytes(rest.begin(), rest.end());
        if (Compression::Base64Decode(Compression::Base64Encode(bytes)) != bytes)
            __builtin_trap();
        return 0;
    }
    try {
        if (data[0] % 3 == 0)
            (void)Compression::DecompressStringGZip(rest);
        else
            (void)Compression::GUnzip(std::vector<std::uint8_t>(rest.begin(), rest.end()));
    } catch (const CompressionError&) {
    }
    return 0;
}
