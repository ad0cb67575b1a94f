// The untyped value of the core library: what a save bucket holds under a stored name and what the
// core's JSON reader produces.
//
// A Value is one of: none, a 32-bit integer, a 64-bit integer, a 32-bit float, a boolean, a string,
// a table (string -> Value, enumerated in insertion order) or a list (ordered Values). Values copy
// deeply. Asking for the wrong kind (AsInt on a string) throws GVCore::TypeError naming both kinds.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace GVCore {

class Value;

// A read of a stored or decoded value of the wrong kind.
class TypeError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// String-keyed table that keeps its members in insertion order. Setting an existing name replaces the
// value in place (the member keeps its position); erasing shifts the later members up.
class Table {
public:
    using Entry = std::pair<std::string, Value>;

    Table();
    Table(std::initializer_list<Entry> entries);
    Table(const Table&);
    Table(Table&&) noexcept;
    Table& operator=(const Table&);
    Table& operator=(Table&&) noexcept;
    ~Table();

    size_t Size() const;
    bool Empty() const;
    bool Contains(std::string_view name) const { return IndexOf(name) != NPOS; }
    // The member's value, or nullptr when the name is absent.
    const Value* Find(std::string_view name) const;
    Value* Find(std::string_view name);
    // The member's value; throws std::out_of_range naming the member when it is absent.
    const Value& At(std::string_view name) const;
    // Replaces the value of an existing member or appends a new one.
    void Set(std::string name, Value value);
    // Removes the member; false when it was absent.
    bool Erase(std::string_view name);
    void Clear();

    std::vector<Entry>::const_iterator begin() const;
    std::vector<Entry>::const_iterator end() const;
    const std::vector<Entry>& Entries() const { return m_entries; }

    friend bool operator==(const Table& a, const Table& b);

private:
    static constexpr size_t NPOS = static_cast<size_t>(-1);
    // Small tables are searched linearly; the hash index is built once a table grows past this size.
    static constexpr size_t INDEX_THRESHOLD = 12;
    size_t IndexOf(std::string_view name) const;
    void RebuildIndex();

    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    std::vector<Entry> m_entries;
    // Name -> position; empty while the table is small.
    std::unordered_map<std::string, size_t, NameHash, std::equal_to<>> m_index;
};

using List = std::vector<Value>;

class Value {
public:
    enum class Kind { None, Int, Long, Float, Bool, String, Table, List };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(int32_t v) : m_data(v) {}
    Value(int64_t v) : m_data(v) {}
    Value(float v) : m_data(v) {}
    Value(bool v) : m_data(v) {}
    Value(std::string v) : m_data(std::move(v)) {}
    Value(std::string_view v) : m_data(std::string(v)) {}
    Value(const char* v) : m_data(std::string(v)) {}
    Value(Table v) : m_data(std::move(v)) {}
    Value(List v) : m_data(std::move(v)) {}
    // Other integer and floating types would pick a surprising alternative; say which one is meant.
    Value(double) = delete;
    Value(unsigned) = delete;
    // int64_t is long on some targets and long long on others (wasm32, Apple): the other one is refused.
    Value(std::conditional_t<std::is_same_v<int64_t, long>, long long, long>) = delete;
    Value(unsigned long) = delete;
    Value(unsigned long long) = delete;

    Kind GetKind() const { return static_cast<Kind>(m_data.index()); }
    static const char* KindName(Kind kind);
    const char* KindName() const { return KindName(GetKind()); }

    bool IsNone() const { return GetKind() == Kind::None; }
    bool IsInt() const { return GetKind() == Kind::Int; }
    bool IsLong() const { return GetKind() == Kind::Long; }
    bool IsFloat() const { return GetKind() == Kind::Float; }
    bool IsBool() const { return GetKind() == Kind::Bool; }
    bool IsString() const { return GetKind() == Kind::String; }
    bool IsTable() const { return GetKind() == Kind::Table; }
    bool IsList() const { return GetKind() == Kind::List; }
    // A 32-bit or 64-bit integer or a float.
    bool IsNumber() const { return IsInt() || IsLong() || IsFloat(); }

    // Exact-kind accessors; throw TypeError for any other kind.
    int32_t AsInt() const { return Get<int32_t>(Kind::Int); }
    int64_t AsLong() const { return Get<int64_t>(Kind::Long); }
    float AsFloat() const { return Get<float>(Kind::Float); }
    bool AsBool() const { return Get<bool>(Kind::Bool); }
    const std::string& AsString() const { return Get<std::string>(Kind::String); }
    const Table& AsTable() const { return Get<Table>(Kind::Table); }
    Table& AsTable() { return GetMutable<Table>(Kind::Table); }
    const List& AsList() const { return Get<List>(Kind::List); }
    List& AsList() { return GetMutable<List>(Kind::List); }

    // Null-returning views.
    const Table* TryTable() const { return std::get_if<Table>(&m_data); }
    const std::string* TryString() const { return std::get_if<std::string>(&m_data); }

    friend bool operator==(const Value& a, const Value& b) { return a.m_data == b.m_data; }

private:
    template <class T> const T& Get(Kind want) const {
        if (const T* p = std::get_if<T>(&m_data))
            return *p;
        ThrowKind(want);
    }
    template <class T> T& GetMutable(Kind want) {
        if (T* p = std::get_if<T>(&m_data))
            return *p;
        ThrowKind(want);
    }
    [[noreturn]] void ThrowKind(Kind want) const;

    std::variant<std::monostate, int32_t, int64_t, float, bool, std::string, Table, List> m_data;
};

// Defined here, where Value is complete (the entries hold Values).
inline size_t Table::Size() const {
    return m_entries.size();
}
inline bool Table::Empty() const {
    return m_entries.empty();
}
inline std::vector<Table::Entry>::const_iterator Table::begin() const {
    return m_entries.begin();
}
inline std::vector<Table::Entry>::const_iterator Table::end() const {
    return m_entries.end();
}

// A readable one-line form for messages and tests ("int 3", "string \"abc\"", "table(2)").
std::string Describe(const Value& value);
// Test output: the kind and the JSON text of the value.
void PrintTo(const Value& value, std::ostream* os);

} // namespace GVCore
