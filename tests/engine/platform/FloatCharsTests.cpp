// Floating-point text where the standard library has no <charconv> for floats: the fallback (the C
// library under from_chars' rules) answers as std::from_chars and std::to_chars do, case by case.
#include "engine/platform/FloatChars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

namespace {

// Runs the fallback and std::from_chars on the same text and requires the same error code, the
// same stopping point and the same value.
template <class T> void ExpectSameParse(std::string_view text) {
    // Both results start at -7 because from_chars leaves the value alone when nothing matches, as
    // with "abc"; a fallback that wrote 0 there would differ.
    T ours = T(-7), theirs = T(-7);
    const auto a = Engine::FloatCharsFallback::FromChars(text.data(), text.data() + text.size(), ours);
    const auto b = std::from_chars(text.data(), text.data() + text.size(), theirs);
    EXPECT_EQ(a.ec, b.ec) << '"' << text << '"';
    // The offset shows how much text was used: "3.25abc" stops at 4, and "1e+" stops at 1 because
    // an exponent without digits is not part of the number.
    EXPECT_EQ(a.ptr - text.data(), b.ptr - text.data()) << '"' << text << '"';
    // NaN is not equal to itself, so it needs its own check.
    if (std::isnan(theirs))
        EXPECT_TRUE(std::isnan(ours)) << '"' << text << '"';
    else
        EXPECT_EQ(ours, theirs) << '"' << text << '"';
}

TEST(FloatCharsTest, FallbackParsesAsFromChars) {
    const char* cases[] = {"0",
                           "-0",
                           "1.5",
                           "-0.25",
                           ".5",
                           "5.",
                           "1e10",
                           "1E-5",
                           "1e",
                           "1e+",
                           "3.25abc",
                           "1.2.3",
                           "inf",
                           "-Infinity",
                           "nan",
                           "in",
                           "",
                           "-",
                           " 1",
                           "+1",
                           "0x10",
                           "-0x1p3",
                           "abc",
                           "1e400",
                           "-1e400",
                           "1e-400",
                           "123456789012345678901234567890",
                           "0.1000000000000000055511151231257827"};
    for (const char* text : cases) {
        // Both widths are tried because range and rounding differ: the 30-digit case has more
        // digits than either type can hold and rounds to a different value in each.
        ExpectSameParse<float>(text);
        ExpectSameParse<double>(text);
    }
    // Only the given range is read: no terminator is needed, and nothing after `last` counts.
    const std::string longer = "2.5e3";
    double value = 0;
    // The range covers "2.5" of "2.5e3", so the answer is 2.5 and not 2500.
    const auto r = Engine::FloatCharsFallback::FromChars(longer.data(), longer.data() + 3, value);
    EXPECT_EQ(r.ptr, longer.data() + 3);
    EXPECT_EQ(value, 2.5);
}

TEST(FloatCharsTest, FallbackWritesScientificAsToChars) {
    const double values[] = {0.0,    -0.0,          1.0,        -2.5,     0.1,
                             1e-300, 6.02214076e23, 123456.789, INFINITY, -INFINITY};
    for (const double v : values) {
        // Precision is the number of digits after the point: 123456.789 at 3 is 1.235e+05, and at
        // 0 there is no point at all.
        for (const int precision : {0, 3, 9, 17}) {
            // The longest text here is 25 characters (sign, digit, point, 17 digits and an
            // exponent such as e-300), so 64 is ample.
            char ours[64], theirs[64];
            const auto a =
                Engine::FloatCharsFallback::ToCharsScientific(ours, ours + sizeof ours, v, precision);
            const auto b =
                std::to_chars(theirs, theirs + sizeof theirs, v, std::chars_format::scientific, precision);
            // The check must stop the test on failure, because the buffer's content is not
            // specified then and the next line reads it.
            ASSERT_EQ(a.ec, std::errc()) << v;
            // No terminator is written, so the returned end pointer gives the length.
            EXPECT_EQ(std::string(ours, a.ptr), std::string(theirs, b.ptr)) << v << " at " << precision;
        }
    }
    char tiny[4];
    // 1.5 at precision 6 is 1.500000e+00, which is 12 characters; a buffer of 4 must give an
    // error, not an overrun.
    EXPECT_EQ(Engine::FloatCharsFallback::ToCharsScientific(tiny, tiny + sizeof tiny, 1.5, 6).ec,
              std::errc::value_too_large);
}

} // namespace
