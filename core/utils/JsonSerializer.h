// The core library's JSON reader and writer: the text of save-bucket records and of tables printed by
// the debug log. Both follow fixed rules (below) so that records written by any build read back alike.
//
// Writer (JsonEncode):
// - strings: '"' and '\' escaped with a backslash; \b \f \n \r \t; every other code below 32 or above
//   126 as \u and four lowercase hex digits of its UTF-16 code (code points above U+FFFF as two escaped
//   surrogates); 32..126 as themselves ('/' included). Bytes that are not valid UTF-8 are written as
//   \ufffd.
// - tables "{" members ", " "}" with "name":value; lists "[" elements ", " "]".
// - integers as their exact decimal digits; floats through double with 15 significant digits, trailing
//   zeros dropped, exponent form (E, sign, at least two digits) when the decimal exponent is >= 15 or
//   < -4, and always with a decimal point in the mantissa ("1.0E+15") so the reader takes it back.
// - none "null", booleans "true"/"false". Anything else (NaN, infinities) makes the call answer none.
//
// Reader (JsonDecode): blanks are space, tab, LF, CR. Commas between members and elements are optional
// and may repeat; a repeated member name keeps the last value; whatever follows the first value is
// ignored; the words true/false/null are matched without looking at the next character. A string's
// opening quote is taken whatever character it is. Numbers are the longest run of "0123456789+-.eE":
// with a '.', a 32-bit float; else up to 9 characters a 32-bit integer, 10 or 11 characters a 64-bit
// integer that comes back as 32-bit when it fits, 12 or more a 64-bit integer; a float too small for
// any floating type reads as 0. In strings, an unknown escape drops the whole character after the
// backslash, and the two characters skipped after a high-surrogate escape are characters, not bytes.
// Invalid text gives none and success false. Nesting deeper than MAX_DEPTH is invalid.
#pragma once

#include "core/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace GVCore::Utils {

class JsonSerializer {
public:
    static constexpr int TOKEN_NONE = 0;
    static constexpr int TOKEN_CURLY_OPEN = 1;
    static constexpr int TOKEN_CURLY_CLOSE = 2;
    static constexpr int TOKEN_SQUARED_OPEN = 3;
    static constexpr int TOKEN_SQUARED_CLOSE = 4;
    static constexpr int TOKEN_COLON = 5;
    static constexpr int TOKEN_COMMA = 6;
    static constexpr int TOKEN_STRING = 7;
    static constexpr int TOKEN_NUMBER = 8;
    static constexpr int TOKEN_TRUE = 9;
    static constexpr int TOKEN_FALSE = 10;
    static constexpr int TOKEN_NULL = 11;

    static constexpr size_t BUILDER_CAPACITY = 2000;
    static constexpr int MAX_DEPTH = 512;

    // The value's JSON text, or nullopt when some value in the tree cannot be written.
    static std::optional<std::string> JsonEncode(const Value& value);
    static std::optional<std::string> JsonEncode(const Table& table);

    static Value JsonDecode(std::string_view json, bool& success);
    static Value JsonDecode(std::string_view json);
    // The bytes taken as ASCII text (bytes above 127 read as '?').
    static Value JsonDecode(const std::vector<std::uint8_t>& bytes);

    // True when the bytes are valid UTF-8 (no overlong forms, no surrogates): the strings the writer
    // keeps as they are.
    static bool IsValidUtf8(std::string_view text);

    // The number text the writer uses for a float (exposed for tests and the debug log).
    static std::string FormatFloat(double value);
};

} // namespace GVCore::Utils
