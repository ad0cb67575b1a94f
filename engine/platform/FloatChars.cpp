#include "engine/platform/FloatChars.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

// libstdc++ (since 11) and MSVC have floating-point <charconv>; libc++ 13 (emscripten's) does not.
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define ENGINE_STD_FLOAT_CHARCONV 1
#endif

namespace Engine {

namespace FloatCharsFallback {

namespace {

template <class T> std::from_chars_result Parse(const char* first, const char* last, T& value) {
    const std::from_chars_result fail{first, std::errc::invalid_argument};
    const char* p = first;
    if (p < last && *p == '-')
        ++p;
    if (p == last)
        return fail;
    // strtod would also take blanks, a '+' and hexadecimal; from_chars' general format takes none.
    const bool digitOrPoint = (*p >= '0' && *p <= '9') || *p == '.';
    const bool word = *p == 'i' || *p == 'I' || *p == 'n' || *p == 'N';
    if (!digitOrPoint && !word)
        return fail;
    std::string text(first, last);
    if (p + 1 < last && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        text.resize(static_cast<size_t>(p + 1 - first)); // "0x1" reads as 0 followed by "x1"
    // strtod reads the decimal point of the C library's current locale.
    const char* point = std::localeconv()->decimal_point;
    if (point && point[0] != '.' && point[0] != '\0' && point[1] == '\0')
        for (char& c : text) {
            if (c == '.')
                c = point[0];
            else if (c == point[0])
                c = '\x01'; // the locale's point is no point in invariant text
        }
    errno = 0;
    char* end = nullptr;
    T parsed;
    if constexpr (sizeof(T) == sizeof(float))
        parsed = std::strtof(text.c_str(), &end);
    else
        parsed = std::strtod(text.c_str(), &end);
    const int error = errno;
    if (end == text.c_str())
        return fail;
    const char* stop = first + (end - text.c_str());
    // Out of range means the value became infinite or zero; a subnormal result is a value.
    if (error == ERANGE && (std::isinf(parsed) || parsed == 0))
        return {stop, std::errc::result_out_of_range};
    value = parsed;
    return {stop, std::errc()};
}

} // namespace

std::from_chars_result FromChars(const char* first, const char* last, float& value) {
    return Parse(first, last, value);
}

std::from_chars_result FromChars(const char* first, const char* last, double& value) {
    return Parse(first, last, value);
}

std::to_chars_result ToCharsScientific(char* first, char* last, double value, int precision) {
    char buffer[400];
    int n = 0;
    if (std::isnan(value))
        n = std::snprintf(buffer, sizeof buffer, std::signbit(value) ? "-nan" : "nan");
    else if (std::isinf(value))
        n = std::snprintf(buffer, sizeof buffer, value < 0 ? "-inf" : "inf");
    else
        n = std::snprintf(buffer, sizeof buffer, "%.*e", precision, value);
    if (n < 0 || n >= static_cast<int>(sizeof buffer) || n > last - first)
        return {last, std::errc::value_too_large};
    // printf's decimal point follows the C library's locale; invariant text has '.'.
    const char* point = std::localeconv()->decimal_point;
    for (int i = 0; i < n; ++i)
        first[i] = (point && buffer[i] == point[0]) ? '.' : buffer[i];
    return {first + n, std::errc()};
}

} // namespace FloatCharsFallback

#ifdef ENGINE_STD_FLOAT_CHARCONV
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
    return std::from_chars(first, last, value);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}
std::to_chars_result FloatToCharsScientific(char* first, char* last, double value, int precision) {
    return std::to_chars(first, last, value, std::chars_format::scientific, precision);
}
#else
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
    return FloatCharsFallback::FromChars(first, last, value);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value) {
    return FloatCharsFallback::FromChars(first, last, value);
}
std::to_chars_result FloatToCharsScientific(char* first, char* last, double value, int precision) {
    return FloatCharsFallback::ToCharsScientific(first, last, value, precision);
}
#endif

} // namespace Engine
