// The core library's JSON reader from arbitrary text. The reader never throws: bad text answers none
// with success false. Whatever it accepts, the writer either refuses (a value it cannot write) or
// writes as text that reads back to the same text: decode(encode(v)) encodes to encode(v). Decoded text
// that is not UTF-8 is written as U+FFFD (names differing only in such bytes then become one), so such a
// value may change once; its second writing must then be a fixed point.
#include "Utf8.h"

#include "core/utils/JsonSerializer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

using GVCore::Utils::JsonSerializer;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    bool ok = true;
    const GVCore::Value value = JsonSerializer::JsonDecode(text, ok);
    if (!ok && !value.IsNone())
        __builtin_trap(); // invalid text must give none

    // The byte form reads bytes above 127 as '?', so it is a different text; it must not fail either.
    (void)JsonSerializer::JsonDecode(std::vector<std::uint8_t>(data, data + size));

    if (!ok)
        return 0;
    const auto written = JsonSerializer::JsonEncode(value);
    if (!written)
        return 0;
    bool again = true;
    const GVCore::Value reread = JsonSerializer::JsonDecode(*written, again);
    if (!again)
        __builtin_trap(); // the writer produced text its own reader refuses
    const auto rewritten = JsonSerializer::JsonEncode(reread);
    if (!rewritten)
        __builtin_trap(); // a value read back from the writer's text cannot be written
    if (*rewritten == *written)
        return 0;
    if (FuzzSupport::AllUtf8(value))
        __builtin_trap(); // the text does not survive a second round
    const auto third = JsonSerializer::JsonEncode(JsonSerializer::JsonDecode(*rewritten));
    if (third != rewritten)
        __builtin_trap();
    return 0;
}
