/*
 * Turns Value trees into JSON text and back. Encoding is a recursion: WriteValue picks the form by
 * kind, WriteTable and WriteList call it again for their members, and a false from any depth
 * travels up so that JsonEncode can drop the unfinished text. Decoding is one forward pass of a
 * Parser made for that call: LookAhead picks the parse method, which then moves the shared m_index
 * past what it read. The Parser can clear the success flag but does not set it, so it must be true
 * on entry, as JsonDecode ensures.
 */
#include "core/utils/JsonSerializer.h"
#include "engine/platform/FloatChars.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace GVCore::Utils {

namespace {

// ---- Writer ----

constexpr char HEX_DIGITS[] = "0123456789abcdef";

// Takes one UTF-16 unit, so code must be at most 0xFFFF; higher bits are masked away. 0x20AC gives
// the digits 2, 0, a and c. The buffer has no terminating zero, hence the explicit length.
void AppendEscapedCode(std::string& out, uint32_t code) {
    char buf[6] = {'\\',
                   'u',
                   HEX_DIGITS[(code >> 12) & 0xF],
                   HEX_DIGITS[(code >> 8) & 0xF],
                   HEX_DIGITS[(code >> 4) & 0xF],
                   HEX_DIGITS[code & 0xF]};
    out.append(buf, 6);
}

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 when the bytes are not valid UTF-8.
size_t DecodeUtf8(std::string_view s, size_t i, uint32_t& code) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    size_t len;
    uint32_t min;
    if (b0 < 0x80) {
        code = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        code = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        code = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        code = b0 & 0x07;
        min = 0x10000;
    } else {
        // A continuation byte (80 to BF) or one from F8 up cannot start a sequence.
        return 0;
    }
    // Checked before the loop so that s[i + k] stays inside the text when a sequence is cut off at
    // the end.
    if (i + len > s.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        // Each following byte adds six bits: for E2 82 AC the code goes from 0x2 to 0x82 to
        // 0x20AC.
        code = (code << 6) | (b & 0x3F);
    }
    // min is the smallest code that needs this many bytes, which rules out overlong forms. C0 AF
    // decodes to 0x2F, below the two-byte minimum of 0x80, so it is invalid and not a slash.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return len;
}

// The output is plain ASCII, whatever s holds, so the JsonDecode overload for bytes, which
// replaces everything above 127, can read it without loss.
void WriteString(std::string& out, std::string_view s) {
    out.push_back('"');
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 32 && c <= 126) {
            // The common case: copy the run of plain characters at once.
            size_t j = i;
            while (j < s.size()) {
                const auto d = static_cast<unsigned char>(s[j]);
                if (d < 32 || d > 126 || d == '"' || d == '\\')
                    break;
                ++j;
            }
            // An empty run means that c itself is a quote or a backslash, since it passed the
            // range test above. It is then written with a backslash in front.
            if (j > i) {
                out.append(s.data() + i, j - i);
                i = j;
                continue;
            }
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        switch (c) {
        case '\b':
            out.append("\\b");
            ++i;
            continue;
        case '\f':
            out.append("\\f");
            ++i;
            continue;
        case '\n':
            out.append("\\n");
            ++i;
            continue;
        case '\r':
            out.append("\\r");
            ++i;
            continue;
        case '\t':
            out.append("\\t");
            ++i;
            continue;
        default:
            break;
        }
        uint32_t code = 0;
        size_t len = DecodeUtf8(s, i, code);
        if (len == 0) {
            // Only one byte is skipped, so decoding resumes at the very next one: a text that ends
            // in the cut sequence E2 82 yields two replacement codes.
            AppendEscapedCode(out, 0xFFFD);
            ++i;
            continue;
        }
        if (code > 0xFFFF) {
            uint32_t v = code - 0x10000;
            AppendEscapedCode(out, 0xD800 + (v >> 10));
            AppendEscapedCode(out, 0xDC00 + (v & 0x3FF));
        } else {
            AppendEscapedCode(out, code);
        }
        i += len;
    }
    out.push_back('"');
}

template <class I> void WriteInteger(std::string& out, I v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// 15 significant digits, trailing zeros dropped; exponent form (E, sign, two or more digits) when the
// decimal exponent is 15 or more or below -4, with at least one digit after the point.
void AppendFloat(std::string& out, double value) {
    // Negative zero compares equal as well and is written without its sign.
    if (value == 0.0) {
        out.push_back('0');
        return;
    }
    // d.dddddddddddddde[+-]X, correctly rounded.
    char buf[40];
    // One digit before the point and 14 after it make the 15 significant digits, which also fit
    // into digits below.
    const auto written = Engine::FloatToCharsScientific(buf, buf + sizeof buf, value, 14);
    const char* p = buf;
    const char* end = written.ptr;
    if (*p == '-') {
        out.push_back('-');
        ++p;
    }
    const char* e = p;
    while (e < end && *e != 'e')
        ++e;
    char digits[16];
    size_t count = 0;
    digits[count++] = p[0];
    for (const char* q = p + 2; q < e; ++q)
        digits[count++] = *q;
    // The first digit is kept even when it is zero, so the branches below have at least one digit
    // to write.
    while (count > 1 && digits[count - 1] == '0')
        --count;
    int exponent = 0;
    const char* expStart = e + 1;
    // from_chars accepts a minus sign but no plus, so the plus is stepped over first.
    if (expStart < end && *expStart == '+')
        ++expStart;
    std::from_chars(expStart, end, exponent);

    // For 2.5e-7 the digits are 25 and the exponent is -7, which gives 2.5E-07.
    if (exponent >= 15 || exponent < -4) {
        out.push_back(digits[0]);
        out.push_back('.');
        // A single digit keeps ".0" so that the reader takes the number back as a float.
        if (count > 1)
            out.append(digits + 1, count - 1);
        else
            out.push_back('0');
        out.push_back('E');
        out.push_back(exponent < 0 ? '-' : '+');
        const int a = exponent < 0 ? -exponent : exponent;
        if (a < 10)
            out.push_back('0');
        WriteInteger(out, a);
    } else if (exponent < 0) {
        // 0.00025 has the digits 25 and exponent -4, so three zeros go between the point and the
        // digits.
        out.append("0.");
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out.append(digits, count);
    } else {
        // The number of digits in front of the point. 1500 has the digits 15 and exponent 3, so
        // two zeros fill it up to four places; 2.5 has the digits 25 and exponent 0, so the point
        // goes after the first.
        const size_t intDigits = static_cast<size_t>(exponent) + 1;
        if (count <= intDigits) {
            out.append(digits, count);
            out.append(intDigits - count, '0');
        } else {
            out.append(digits, intDigits);
            out.push_back('.');
            out.append(digits + intDigits, count - intDigits);
        }
    }
}

// Declared ahead because WriteTable and WriteList call it and it calls them.
bool WriteValue(std::string& out, const Value& v);

// Members are written in the table's own iteration order, and an empty table gives {}. After a
// false, out still holds the text written so far, so the caller must discard it.
bool WriteTable(std::string& out, const Table& t) {
    out.push_back('{');
    bool first = true;
    for (const auto& [name, value] : t) {
        if (!first)
            out.append(", ");
        first = false;
        WriteString(out, name);
        out.push_back(':');
        if (!WriteValue(out, value))
            return false;
    }
    out.push_back('}');
    return true;
}

// Works like WriteTable, with the same unfinished text in out after a false.
bool WriteList(std::string& out, const List& l) {
    out.push_back('[');
    bool first = true;
    for (const Value& value : l) {
        if (!first)
            out.append(", ");
        first = false;
        if (!WriteValue(out, value))
            return false;
    }
    out.push_back(']');
    return true;
}

bool WriteValue(std::string& out, const Value& v) {
    switch (v.GetKind()) {
    case Value::Kind::String:
        WriteString(out, v.AsString());
        return true;
    case Value::Kind::Table:
        return WriteTable(out, v.AsTable());
    case Value::Kind::List:
        return WriteList(out, v.AsList());
    case Value::Kind::Int:
        WriteInteger(out, v.AsInt());
        return true;
    case Value::Kind::Long:
        WriteInteger(out, v.AsLong());
        return true;
    case Value::Kind::Float: {
        const float f = v.AsFloat();
        // AppendFloat picks digits out of the converted text, so NaN and infinities, which have
        // none, must be stopped before it. One such value fails the entire encode.
        if (!std::isfinite(f))
            return false;
        AppendFloat(out, static_cast<double>(f));
        return true;
    }
    case Value::Kind::None:
        out.append("null");
        return true;
    case Value::Kind::Bool:
        out.append(v.AsBool() ? "true" : "false");
        return true;
    }
    return false;
}

// ---- Reader ----

class Parser {
public:
    // Keeps only a view, so the text must outlive the parser. Decoded strings are built as
    // separate std::string objects and do not point into it.
    explicit Parser(std::string_view json) : m_json(json) {}

    // Looks at the next token without consuming it, because the string, number, object and array
    // methods start at their own first character. The three literals have no such method, so
    // NextToken steps over them here. A closing bracket, a comma, a colon or the end of the text
    // is no value and fails.
    Value ParseValue(bool& success) {
        switch (LookAhead()) {
        case JsonSerializer::TOKEN_STRING: {
            std::string s = ParseString(success);
            return success ? Value(std::move(s)) : Value();
        }
        case JsonSerializer::TOKEN_NUMBER:
            return ParseNumber(success);
        case JsonSerializer::TOKEN_CURLY_OPEN:
            return ParseObject(success);
        case JsonSerializer::TOKEN_SQUARED_OPEN:
            return ParseArray(success);
        case JsonSerializer::TOKEN_TRUE:
            NextToken();
            return Value(true);
        case JsonSerializer::TOKEN_FALSE:
            NextToken();
            return Value(false);
        case JsonSerializer::TOKEN_NULL:
            NextToken();
            return Value();
        default:
            success = false;
            return Value();
        }
    }

private:
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    void EatWhitespace() {
        while (m_index < m_json.size() && IsBlank(m_json[m_index]))
            ++m_index;
    }

    // Puts m_index back, blanks included, so whoever reads next must skip the blanks again.
    int LookAhead() {
        size_t saved = m_index;
        int token = NextToken();
        m_index = saved;
        return token;
    }

    // Consumes one token, but of a string or number just the first character, which is why
    // ParseValue only peeks at those. An unrecognised character is left in place and gives the
    // same TOKEN_NONE as the end of the text, so callers treat both as invalid.
    int NextToken() {
        EatWhitespace();
        if (m_index == m_json.size())
            return JsonSerializer::TOKEN_NONE;
        const char c = m_json[m_index++];
        switch (c) {
        case '{':
            return JsonSerializer::TOKEN_CURLY_OPEN;
        case '}':
            return JsonSerializer::TOKEN_CURLY_CLOSE;
        case '[':
            return JsonSerializer::TOKEN_SQUARED_OPEN;
        case ']':
            return JsonSerializer::TOKEN_SQUARED_CLOSE;
        case ',':
            return JsonSerializer::TOKEN_COMMA;
        case '"':
            return JsonSerializer::TOKEN_STRING;
        case ':':
            return JsonSerializer::TOKEN_COLON;
        case '-':
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9':
            return JsonSerializer::TOKEN_NUMBER;
        default:
            break;
        }
        // Back to the first letter, so that the whole word can be compared.
        --m_index;
        const size_t remaining = m_json.size() - m_index;
        if (remaining >= 5 && m_json.compare(m_index, 5, "false") == 0) {
            m_index += 5;
            return JsonSerializer::TOKEN_FALSE;
        }
        if (remaining >= 4 && m_json.compare(m_index, 4, "true") == 0) {
            m_index += 4;
            return JsonSerializer::TOKEN_TRUE;
        }
        if (remaining >= 4 && m_json.compare(m_index, 4, "null") == 0) {
            m_index += 4;
            return JsonSerializer::TOKEN_NULL;
        }
        return JsonSerializer::TOKEN_NONE;
    }

    // Raises the nesting count for the duration of one ParseObject or ParseArray call. The
    // destructor lowers it on every return path, so neighbours do not add up: [[],[]] reaches
    // depth 2, not 3.
    struct DepthGuard {
        explicit DepthGuard(int& depth) : m_depth(depth) { ++m_depth; }
        ~DepthGuard() { --m_depth; }
        int& m_depth;
    };

    Value ParseObject(bool& success) {
        DepthGuard guard(m_depth);
        // The outermost container has depth 1, so MAX_DEPTH levels pass and the next one fails.
        // This bounds the recursion and thereby the stack it uses.
        if (m_depth > JsonSerializer::MAX_DEPTH) {
            success = false;
            return Value();
        }
        Table table;
        NextToken(); // "{"
        for (;;) {
            switch (LookAhead()) {
            case JsonSerializer::TOKEN_NONE:
                success = false;
                return Value();
            // A comma is merely skipped, and continue goes on with the for loop, not the switch.
            // {,"a":1 "b":2,} therefore reads as two members.
            case JsonSerializer::TOKEN_COMMA:
                NextToken();
                continue;
            case JsonSerializer::TOKEN_CURLY_CLOSE:
                NextToken();
                return Value(std::move(table));
            default:
                break;
            }
            // No check that the token is a string: ParseString drops the first character unseen,
            // so {1ab":2} yields the name ab.
            std::string name = ParseString(success);
            if (!success)
                return Value();
            if (NextToken() != JsonSerializer::TOKEN_COLON) {
                success = false;
                return Value();
            }
            Value value = ParseValue(success);
            if (!success)
                return Value();
            table.Set(std::move(name), std::move(value));
        }
    }

    Value ParseArray(bool& success) {
        DepthGuard guard(m_depth);
        if (m_depth > JsonSerializer::MAX_DEPTH) {
            success = false;
            return Value();
        }
        // Same loop as in ParseObject, with equally loose commas: [1 2,,3] gives three elements. A
        // closing curly bracket is passed to ParseValue and fails there.
        List list;
        NextToken(); // "["
        for (;;) {
            switch (LookAhead()) {
            case JsonSerializer::TOKEN_NONE:
                success = false;
                return Value();
            case JsonSerializer::TOKEN_COMMA:
                NextToken();
                continue;
            case JsonSerializer::TOKEN_SQUARED_CLOSE:
                NextToken();
                return Value(std::move(list));
            default:
                break;
            }
            Value value = ParseValue(success);
            if (!success)
                return Value();
            list.push_back(std::move(value));
        }
    }

    static int HexValue(char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Four hex digits at the current position; false when fewer remain or one is not hex.
    bool ReadHex4(uint32_t& code) {
        // m_index does not go past the size, so this unsigned subtraction cannot wrap. On false
        // m_index stays where it was.
        if (m_json.size() - m_index < 4)
            return false;
        code = 0;
        for (int k = 0; k < 4; ++k) {
            int h = HexValue(m_json[m_index + k]);
            if (h < 0)
                return false;
            code = (code << 4) | static_cast<uint32_t>(h);
        }
        m_index += 4;
        return true;
    }

    // Expects a code up to 0x10FFFF that is no surrogate, which ParseString makes sure of. 0xE9
    // takes two bytes: 0xC0 | 3 gives C3 and 0x80 | 0x29 gives A9.
    static void AppendUtf8(std::string& out, uint32_t code) {
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }

    // Joins plain runs and decoded escapes up to the closing quote. When success turns false, the
    // string returned is only the part read so far and must be ignored. Raw control characters,
    // line breaks included, are accepted as they stand.
    std::string ParseString(bool& success) {
        std::string s;
        // LookAhead restored the position, so blanks before the quote are still there; without
        // this the first blank would be taken for the quote.
        EatWhitespace();
        if (m_index == m_json.size()) {
            success = false;
            return s;
        }
        ++m_index; // the opening quote, whatever character it is
        for (;;) {
            // Copy the run up to the next quote or backslash at once.
            size_t j = m_index;
            while (j < m_json.size() && m_json[j] != '"' && m_json[j] != '\\')
                ++j;
            s.append(m_json.data() + m_index, j - m_index);
            m_index = j;
            if (m_index == m_json.size()) {
                success = false;
                return s;
            }
            const char c = m_json[m_index++];
            if (c == '"')
                return s;
            // A backslash.
            if (m_index == m_json.size()) {
                success = false;
                return s;
            }
            const char e = m_json[m_index++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                s.push_back(e);
                break;
            case 'b':
                s.push_back('\b');
                break;
            case 'f':
                s.push_back('\f');
                break;
            case 'n':
                s.push_back('\n');
                break;
            case 'r':
                s.push_back('\r');
                break;
            case 't':
                s.push_back('\t');
                break;
            case 'u': {
                uint32_t code = 0;
                if (!ReadHex4(code)) {
                    success = false;
                    return s;
                }
                if (code >= 0xD800 && code <= 0xDBFF) {
                    // The two characters after the digits (normally "\u") are skipped, then the low half.
                    if (m_json.size() - m_index < 2) {
                        success = false;
                        return s;
                    }
                    m_index += 2;
                    uint32_t low = 0;
                    if (!ReadHex4(low) || low < 0xDC00 || low > 0xDFFF) {
                        success = false;
                        return s;
                    }
                    // Each half carries ten bits. D83D and DE00 give 0x10000 + 0xF400 + 0x200,
                    // which is 0x1F600.
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xDC00 && code <= 0xDFFF) {
                    success = false;
                    return s;
                }
                AppendUtf8(s, code);
                break;
            }
            default:
                break; // an unknown escape produces nothing
            }
        }
    }

    // Decides only where a number ends, not whether it is well formed: 1-2 is one run, which
    // ParseInteger then refuses.
    static bool IsNumberChar(char c) {
        return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
    }

    // [+-]digits, nothing else.
    template <class I> static bool ParseInteger(std::string_view run, I& out) {
        // from_chars takes no plus, so it is removed here. The second sign has to be refused by
        // hand, or +-5 would pass as -5.
        if (!run.empty() && run.front() == '+') {
            run.remove_prefix(1);
            if (!run.empty() && (run.front() == '+' || run.front() == '-'))
                return false;
        }
        if (run.empty())
            return false;
        auto r = std::from_chars(run.data(), run.data() + run.size(), out);
        // The error code catches overflow, and the pointer catches leftovers, as in 1-2, where
        // reading stops at the second sign.
        return r.ec == std::errc() && r.ptr == run.data() + run.size();
    }

    // [+-] digits* [. digits*] [eE [+-] digits+], at least one mantissa digit.
    static bool ParseFloat(std::string_view run, float& out) {
        // The whole shape is checked before anything is converted. digits counts both sides of the
        // point, so 5. and .5 pass while a lone point does not.
        size_t i = 0;
        bool negative = false;
        if (i < run.size() && (run[i] == '+' || run[i] == '-')) {
            negative = run[i] == '-';
            ++i;
        }
        const size_t start = i;
        size_t digits = 0;
        while (i < run.size() && run[i] >= '0' && run[i] <= '9') {
            ++i;
            ++digits;
        }
        if (i < run.size() && run[i] == '.') {
            ++i;
            while (i < run.size() && run[i] >= '0' && run[i] <= '9') {
                ++i;
                ++digits;
            }
        }
        if (digits == 0)
            return false;
        if (i < run.size() && (run[i] == 'e' || run[i] == 'E')) {
            ++i;
            if (i < run.size() && (run[i] == '+' || run[i] == '-'))
                ++i;
            size_t expDigits = 0;
            while (i < run.size() && run[i] >= '0' && run[i] <= '9') {
                ++i;
                ++expDigits;
            }
            if (expDigits == 0)
                return false;
        }
        if (i != run.size())
            return false;
        // from_chars takes no '+' and no sign before the exponent's mantissa other than '-'.
        std::string_view body = run.substr(start);
        float value = 0;
        auto r = Engine::FloatFromChars(body.data(), body.data() + body.size(), value);
        // Too large and too small share this error code, so the text is read again as a double to
        // tell them apart: 1.0e-50 lies below 1 and becomes zero, 1.0e50 does not and fails.
        if (r.ec == std::errc::result_out_of_range) {
            double d = 0;
            auto rd = Engine::FloatFromChars(body.data(), body.data() + body.size(), d);
            if (rd.ec != std::errc() || !(std::fabs(d) < 1.0))
                return false; // too large for a float
            value = 0.0f;     // too small: reads as zero
        } else if (r.ec != std::errc() || r.ptr != body.data() + body.size()) {
            return false;
        }
        // The conversion saw only the part after the sign, so the sign is put back here; -0.0
        // stays a negative zero.
        out = negative ? -value : value;
        return true;
    }

    Value ParseNumber(bool& success) {
        EatWhitespace();
        size_t end = m_index;
        while (end < m_json.size() && IsNumberChar(m_json[end]))
            ++end;
        std::string_view run = m_json.substr(m_index, end - m_index);
        // Moves on before the run is judged; a run that turns out invalid ends the decode anyway.
        m_index = end;
        // Only a point makes a float. 1.5e3 reads as 1500, while 1e5 goes to ParseInteger, which
        // stops at the e and fails.
        if (run.find('.') != std::string_view::npos) {
            float f = 0;
            if (ParseFloat(run, f))
                return Value(f);
        } else if (run.size() <= 9) {
            // Nine characters reach at most 999999999, which fits 32 bits.
            int32_t i = 0;
            if (ParseInteger(run, i))
                return Value(i);
        } else {
            int64_t l = 0;
            if (ParseInteger(run, l)) {
                // 2147483647 comes back as 32-bit and 2147483648 as 64-bit. Eleven characters is
                // the length of -2147483648; 000000000005 has twelve and stays 64-bit despite its
                // small value.
                if (run.size() <= 11 && l >= std::numeric_limits<int32_t>::min() &&
                    l <= std::numeric_limits<int32_t>::max())
                    return Value(static_cast<int32_t>(l));
                return Value(l);
            }
        }
        success = false;
        return Value();
    }

    std::string_view m_json;
    // The next unread character, at most m_json.size().
    size_t m_index = 0;
    // Shared by objects and arrays, so mixed nesting counts as one depth.
    int m_depth = 0;
};

} // namespace

std::string JsonSerializer::FormatFloat(double value) {
    std::string out;
    AppendFloat(out, value);
    return out;
}

std::optional<std::string> JsonSerializer::JsonEncode(const Value& value) {
    std::string out;
    // Space set aside up front, so that shorter texts grow without reallocating; longer ones still
    // work.
    out.reserve(BUILDER_CAPACITY);
    if (!WriteValue(out, value))
        return std::nullopt;
    return out;
}

std::optional<std::string> JsonSerializer::JsonEncode(const Table& table) {
    std::string out;
    out.reserve(BUILDER_CAPACITY);
    if (!WriteTable(out, table))
        return std::nullopt;
    return out;
}

Value JsonSerializer::JsonDecode(std::string_view json, bool& success) {
    // Whatever the caller left in the flag is overwritten, since the parse methods take a false
    // found there for a failure of their own.
    success = true;
    Parser parser(json);
    Value v = parser.ParseValue(success);
    return success ? v : Value();
}

// The flag is dropped here, so invalid text and a plain null give the same result. Callers that
// must tell them apart need the overload with success.
Value JsonSerializer::JsonDecode(std::string_view json) {
    bool success = true;
    return JsonDecode(json, success);
}

Value JsonSerializer::JsonDecode(const std::vector<std::uint8_t>& bytes) {
    // Starts as all question marks and is then overwritten where the byte is ASCII, one character
    // per byte: E2 82 AC becomes three question marks.
    std::string text(bytes.size(), '?');
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] < 0x80)
            text[i] = static_cast<char>(bytes[i]);
    return JsonDecode(text);
}

} // namespace GVCore::Utils
