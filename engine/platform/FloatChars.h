// Floating-point text conversions of <charconv> on every standard library: std::from_chars and
// std::to_chars where the library has them for floating types, else the C library's strtod and snprintf
// under the same rules (no leading blanks or '+', invariant decimal point, out-of-range reported).
#pragma once

#include <charconv>

namespace Engine {

std::from_chars_result FloatFromChars(const char* first, const char* last, float& value);
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value);
// d.ddd...e±XX with `precision` digits after the point, correctly rounded.
std::to_chars_result FloatToCharsScientific(char* first, char* last, double value, int precision);

// The C-library forms, used where the standard library has none; visible so that tests can hold them
// against std::from_chars and std::to_chars.
namespace FloatCharsFallback {
std::from_chars_result FromChars(const char* first, const char* last, float& value);
std::from_chars_result FromChars(const char* first, const char* last, double& value);
std::to_chars_result ToCharsScientific(char* first, char* last, double value, int precision);
} // namespace FloatCharsFallback

} // namespace Engine
