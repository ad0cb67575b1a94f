/*
 * Pins down how the JSON reader and writer behave, including where the reader is looser than the
 * JSON standard. Tables of cases fix each direction on its own, and round trips then check that
 * the writer's output is something the reader accepts. Number handling gets the most care, since
 * the text alone decides whether a value comes back as a 32-bit integer, a 64-bit integer or a
 * float. Input the reader refuses reports failure and gives a null value.
 */
#include "core/utils/JsonSerializer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using GVCore::List;
using GVCore::Table;
using GVCore::Value;
using GVCore::Utils::JsonSerializer;

namespace {

// For a failing case the expected value is the null Value, because the test compares the result
// even when decoding fails.
struct DecodeCase {
    const char* name;
    std::string text;
    bool success;
    Value expected;
};

// Shortens nested tables in the cases. Entries are given in the order in which the writer is
// expected to put them out.
Value Obj(std::initializer_list<Table::Entry> entries) {
    return Value(Table(entries));
}

// The reader takes commas as optional blanks between members and stops after the first complete
// value, so "{}abc" and "truex" succeed. It does not check the opening quote of a name: in {1a":1}
// the 1 stands in for the quote and the name is "a". After a high surrogate it passes over two
// characters, whatever they are, and needs four hex digits that form a low surrogate.
std::vector<DecodeCase> DecodeCases() {
    const int64_t above31 = 12345678901LL; // 11 digits, above 2^31
    // A point makes a number a float. Otherwise length and range decide: up to 11 characters give
    // a 32-bit value if it fits, so "-2147483648" does and "2147483648" becomes 64-bit. From 12
    // characters on the result is 64-bit whatever its size, as "000000000007" shows. An exponent
    // needs a point, so "1e5" fails and "1.0e5" works. Floats too small turn into zero and keep
    // their sign; floats too large are refused.
    return {
        {"crlf is a blank", "\r\n{\"a\":1}", true, Obj({{"a", 1}})},
        {"members separated only by a space", "{\"a\":1 \"b\":2}", true, Obj({{"a", 1}, {"b", 2}})},
        {"two commas before the brace", "{\"a\":1,\"b\":2,,}", true, Obj({{"a", 1}, {"b", 2}})},
        {"leading commas", "{,,\"a\":1}", true, Obj({{"a", 1}})},
        {"empty object then letters", "{}abc", true, Obj({})},
        {"repeated name keeps the last value", "{\"a\":1,\"a\":2}", true, Obj({{"a", 2}})},
        {"array commas optional", "[1 2,,3]", true, Value(List{1, 2, 3})},
        {"numbers by length", "[1.5, 2, 12345678901, 123456789012]", true,
         Value(List{1.5f, 2, int64_t{above31}, int64_t{123456789012LL}})},
        {"ten digits below 2^31 is 32-bit", "2147483647", true, Value(2147483647)},
        {"eleven characters fitting 32 bits is 32-bit", "-2147483648", true,
         Value(std::numeric_limits<int32_t>::min())},
        {"ten digits above 2^31 is 64-bit", "2147483648", true, Value(int64_t{2147483648LL})},
        {"twelve digits with leading zeros is 64-bit", "000000000007", true, Value(int64_t{7})},
        {"nine digits", "-12345678", true, Value(-12345678)},
        {"exponent without a point is invalid", "1e5", false, Value()},
        {"exponent with a point is a float", "1.0e5", true, Value(100000.0f)},
        {"minus after a digit is invalid", "1-2", false, Value()},
        {"lone minus is invalid", "-", false, Value()},
        {"float with exponent sign", "[2.5E-3]", true, Value(List{0.0025f})},
        {"float too small for a float is 0", "1.0e-50", true, Value(0.0f)},
        {"float too small for a double is 0", "[1.0e-400, -0.5e-99999999999]", true,
         Value(List{0.0f, -0.0f})},
        {"float too large for a float is invalid", "1.0e39", false, Value()},
        {"float too large for a double is invalid", "123.4e400", false, Value()},
        {"escapes", R"("a\"b\\c\/d\b\f\n\r\t")", true, Value("a\"b\\c/d\b\f\n\r\t")},
        {"unicode escape", R"("\u00e9")", true, Value("\xC3\xA9")},
        {"surrogate pair is one code point", R"("\ud83d\ude00")", true, Value("\xF0\x9F\x98\x80")},
        {"unknown escape produces nothing", R"("a\qb")", true, Value("ab")},
        {"unknown escape of a non-ASCII character drops all of it",
         "\"a\\\xC3\xA9"
         "b\\\xF0\x9F\x98\x80"
         "c\"",
         true, Value("abc")},
        {"the two characters after a high surrogate are characters",
         "\"\\ud83d\xC3\xA9\xC3\xA9"
         "de00\"",
         true, Value("\xF0\x9F\x98\x80")},
        {"unpaired high surrogate is invalid", R"("\ud83dxx0041")", false, Value()},
        {"lone low surrogate is invalid", R"("\ude00")", false, Value()},
        {"short unicode escape is invalid", R"("\u00e")", false, Value()},
        {"non-hex digits are invalid", R"("\u00g9")", false, Value()},
        {"unterminated string is invalid", R"("abc)", false, Value()},
        {"true followed by x", "truex", true, Value(true)},
        {"false and null", "[false,null]", true, Value(List{false, Value()})},
        {"unterminated object is invalid", "{\"a\":1", false, Value()},
        {"missing colon is invalid", "{\"a\" 1}", false, Value()},
        {"empty text is invalid", "", false, Value()},
        {"unknown word is invalid", "nul", false, Value()},
        {"opening quote can be any character", "{1a\":1}", true, Obj({{"a", 1}})},
        {"nested", "{\"t\":{\"l\":[{}, []]}}", true,
         Obj({{"t", Obj({{"l", Value(List{Obj({}), Value(List{})})}})}})},
    };
}

} // namespace

TEST(JsonSerializerTest, DecodesByTheReaderRules) {
    for (const DecodeCase& c : DecodeCases()) {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of the expected result, so the case fails if the decoder leaves
        // the flag alone.
        bool success = !c.success;
        Value v = JsonSerializer::JsonDecode(c.text, success);
        EXPECT_EQ(success, c.success);
        EXPECT_EQ(v, c.expected) << GVCore::Describe(v);
    }
}

TEST(JsonSerializerTest, RejectsNestingDeeperThanTheLimit) {
    // One level too many; depth - 1 below is exactly the limit and must still pass.
    const int depth = JsonSerializer::MAX_DEPTH + 1;
    bool ok = true;
    JsonSerializer::JsonDecode(std::string(depth, '[') + std::string(depth, ']'), ok);
    EXPECT_FALSE(ok);
    // The flag is false from the call before, so this also proves that success sets it to true.
    JsonSerializer::JsonDecode(std::string(depth - 1, '[') + std::string(depth - 1, ']'), ok);
    EXPECT_TRUE(ok);
}

TEST(JsonSerializerTest, DecodesBytesAsAscii) {
    // The two bytes of the UTF-8 letter are turned into a question mark each, since bytes above
    // 127 are not ASCII.
    std::vector<std::uint8_t> bytes = {'"', 'a', 0xC3, 0xA9, '"'};
    EXPECT_EQ(JsonSerializer::JsonDecode(bytes), Value("a??"));
}

TEST(JsonSerializerTest, EncodesByTheWriterRules) {
    struct Case {
        const char* name;
        Value value;
        std::string text;
    };
    // The writer puts a comma and a space between members but nothing after a colon, and escapes
    // everything outside printable ASCII. Floats are printed from their double value with up to 15
    // significant digits, so 0.1f gives 0.100000001490116. The form depends on the real value:
    // 1e15f is 999999986991104, just below 1e15, and so stays fixed.
    const std::vector<Case> cases = {
        {"quote between letters", Value("a\"b"), R"("a\"b")"},
        {"e acute", Value("\xC3\xA9"), R"("\u00e9")"},
        {"slash unescaped", Value("a/b"), R"("a/b")"},
        {"controls", Value("\b\f\n\r\t\x01\x7f"), R"("\b\f\n\r\t\u0001\u007f")"},
        {"outside 16 bits as two escapes", Value("\xF0\x9F\x98\x80"), R"("\ud83d\ude00")"},
        {"invalid utf-8 byte", Value(std::string("a\xFF")), R"("a\ufffd")"},
        {"table", Obj({{"b", 1}, {"a", Value(List{true, false, Value()})}}),
         R"({"b":1, "a":[true, false, null]})"},
        {"empty table and list", Value(List{Obj({}), Value(List{})}), "[{}, []]"},
        {"int", Value(1), "1"},
        {"negative int", Value(-2147483647 - 1), "-2147483648"},
        {"int64 exact", Value(int64_t{1234567890123456789LL}), "1234567890123456789"},
        {"float 2.5", Value(2.5f), "2.5"},
        {"float 0.1", Value(0.1f), "0.100000001490116"},
        {"float 2.0", Value(2.0f), "2"},
        {"float zero", Value(0.0f), "0"},
        {"float small keeps fixed form", Value(0.001f), "0.00100000004749745"},
        {"float below 1e-4 in exponent form", Value(0.00001f), "9.99999974737875E-06"},
        {"float below 1e15 in fixed form", Value(1e15f), "999999986991104"},
        {"float from 1e15 in exponent form", Value(1e16f), "1.00000002725642E+16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JsonSerializer::JsonEncode(c.value).value_or("<none>"), c.text);
    }
}

TEST(JsonSerializerTest, ExponentFormAlwaysHasAPointSoItReadsBack) {
    // Takes a double, so this is exactly 1e15 and gets the exponent form, unlike 1e15f in the
    // table above. Without the added ".0" the text would be "1E+15", and the reader refuses an
    // exponent without a point.
    EXPECT_EQ(JsonSerializer::FormatFloat(1e15), "1.0E+15");
    EXPECT_EQ(JsonSerializer::FormatFloat(-1e-5), "-1.0E-05");
    EXPECT_EQ(JsonSerializer::FormatFloat(1.5e100), "1.5E+100");
    EXPECT_EQ(JsonSerializer::JsonDecode("1.0E+15"), Value(1e15f));
}

TEST(JsonSerializerTest, FloatsRoundTrip) {
    // 15 significant digits are more than the 9 a float needs, so an exact comparison is right
    // here.
    for (float f : {0.1f, -0.1f, 1.0f / 3.0f, 123456.789f, 1e-20f, 3.0e38f, 1e16f, 0.00001f}) {
        SCOPED_TRACE(f);
        const std::string text = JsonSerializer::JsonEncode(Value(f)).value();
        bool ok = false;
        Value back = JsonSerializer::JsonDecode(text, ok);
        ASSERT_TRUE(ok) << text;
        ASSERT_TRUE(back.IsFloat() || back.IsInt()) << text;
        // A float without a fraction may be written without a point, as 2.0f is written "2", and
        // then reads back as an integer.
        EXPECT_EQ(back.IsFloat() ? back.AsFloat() : static_cast<float>(back.AsInt()), f) << text;
    }
}

TEST(JsonSerializerTest, ValuesThatCannotBeWrittenGiveNone) {
    EXPECT_FALSE(JsonSerializer::JsonEncode(Value(std::numeric_limits<float>::quiet_NaN())));
    // One value that cannot be written, however deep in the tree, makes the whole encode give
    // nothing.
    EXPECT_FALSE(
        JsonSerializer::JsonEncode(Obj({{"a", Value(List{Value(std::numeric_limits<float>::infinity())})}})));
}

TEST(JsonSerializerTest, DecodeOfEncodeGivesTheSameTree) {
    // The numbers are chosen to keep their type on the way back: the long is too big for 32 bits
    // and the float has a fraction. A long of 5 would return as a 32-bit integer.
    Value tree = Obj({{"s", "x\"y\u00e9\n"},
                      {"i", -5},
                      {"l", int64_t{99999999999LL}},
                      {"f", 2.5f},
                      {"b", true},
                      {"n", Value()},
                      {"list", Value(List{1, "two", Obj({{"k", 3}})})}});
    const std::string text = JsonSerializer::JsonEncode(tree).value();
    EXPECT_EQ(JsonSerializer::JsonDecode(text), tree) << text;
}
