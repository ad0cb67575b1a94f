/*
 * Implements the insertion-ordered Table and the texts that describe a Value. A table keeps its
 * members in a vector, which alone decides content and order, and adds a hash index from name to
 * position once it outgrows a linear search. Lookups by name go through IndexOf(), so the methods
 * that change members must leave the index either empty or complete. Describe() supplies the text
 * for the TypeError that a wrong-kind read throws.
 */
#include "core/Value.h"

#include "core/utils/JsonSerializer.h"

#include <ostream>

namespace GVCore {

Table::Table() = default;
// Goes through Set(), so a repeated name keeps its first position and takes its last value: a=1,
// b=2, a=3 becomes a=3, b=2.
Table::Table(std::initializer_list<Entry> entries) {
    for (const Entry& e : entries)
        Set(e.first, e.second);
}
Table::Table(const Table&) = default;
Table::Table(Table&&) noexcept = default;
Table& Table::operator=(const Table&) = default;
Table& Table::operator=(Table&&) noexcept = default;
Table::~Table() = default;

size_t Table::IndexOf(std::string_view name) const {
    // A non-empty index answers alone: a miss means absent, with no scan of the entries, so a name
    // left out of it would become unreachable.
    if (!m_index.empty()) {
        auto it = m_index.find(name);
        return it == m_index.end() ? NPOS : it->second;
    }
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].first == name)
            return i;
    return NPOS;
}

void Table::RebuildIndex() {
    m_index.clear();
    // With 12 members or fewer the index stays empty, which sends IndexOf() back to the linear
    // scan.
    if (m_entries.size() <= INDEX_THRESHOLD)
        return;
    m_index.reserve(m_entries.size() * 2);
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_index.emplace(m_entries[i].first, i);
}

const Value* Table::Find(std::string_view name) const {
    size_t i = IndexOf(name);
    return i == NPOS ? nullptr : &m_entries[i].second;
}

// The pointer leads into m_entries, so a Set() that appends or an Erase() can invalidate it.
Value* Table::Find(std::string_view name) {
    size_t i = IndexOf(name);
    return i == NPOS ? nullptr : &m_entries[i].second;
}

const Value& Table::At(std::string_view name) const {
    if (const Value* v = Find(name))
        return *v;
    throw std::out_of_range("Table: no member named \"" + std::string(name) + "\"");
}

void Table::Set(std::string name, Value value) {
    size_t i = IndexOf(name);
    if (i != NPOS) {
        m_entries[i].second = std::move(value);
        return;
    }
    m_entries.emplace_back(std::move(name), std::move(value));
    // The name has been moved from, so the key is read from the stored entry. The 13th member
    // finds no index and triggers the build; the 14th is simply added to it.
    if (!m_index.empty())
        m_index.emplace(m_entries.back().first, m_entries.size() - 1);
    else if (m_entries.size() > INDEX_THRESHOLD)
        RebuildIndex();
}

bool Table::Erase(std::string_view name) {
    size_t i = IndexOf(name);
    if (i == NPOS)
        return false;
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
    // Later members have moved down one position, which makes their indexed positions stale. Going
    // from 13 members to 12 also drops the index.
    RebuildIndex();
    return true;
}

void Table::Clear() {
    m_entries.clear();
    m_index.clear();
}

// Order counts: a=1, b=2 differs from b=2, a=1. The index is derived from the entries and so is
// not compared.
bool operator==(const Table& a, const Table& b) {
    return a.m_entries == b.m_entries;
}

const char* Value::KindName(Kind kind) {
    switch (kind) {
    case Kind::None:
        return "none";
    case Kind::Int:
        return "int32";
    case Kind::Long:
        return "int64";
    case Kind::Float:
        return "float";
    case Kind::Bool:
        return "bool";
    case Kind::String:
        return "string";
    case Kind::Table:
        return "table";
    case Kind::List:
        return "list";
    }
    return "?";
}

// AsInt() on the string abc reports: expected a value of kind int32, got string "abc".
void Value::ThrowKind(Kind want) const {
    throw TypeError(std::string("expected a value of kind ") + KindName(want) + ", got " + Describe(*this));
}

// Each case must call the accessor of its own kind. A mismatched one would throw through
// ThrowKind(), which calls Describe() again, without end.
std::string Describe(const Value& value) {
    switch (value.GetKind()) {
    case Value::Kind::None:
        return "none";
    case Value::Kind::Int:
        return "int32 " + std::to_string(value.AsInt());
    case Value::Kind::Long:
        return "int64 " + std::to_string(value.AsLong());
    case Value::Kind::Float:
        return "float " + std::to_string(value.AsFloat());
    case Value::Kind::Bool:
        return value.AsBool() ? "bool true" : "bool false";
    case Value::Kind::String:
        return "string \"" + value.AsString() + "\"";
    case Value::Kind::Table:
        return "table(" + std::to_string(value.AsTable().Size()) + ")";
    case Value::Kind::List:
        return "list(" + std::to_string(value.AsList().size()) + ")";
    }
    return "?";
}

void PrintTo(const Value& value, std::ostream* os) {
    *os << value.KindName() << " " << Utils::JsonSerializer::JsonEncode(value).value_or("<not writable>");
}

} // namespace GVCore
