/*
 * Converts JSON values to typed fields and back, and keeps the registry that describes the fields
 * and methods of types. ReadStruct looks each JSON key up in a TypeInfo and calls that field's
 * reader with a context whose field path is extended; the readers check the value's shape and
 * report a mismatch through Fail, which must not return. References to objects are not resolved
 * during that pass: DeferReference queues them, and ResolveReference runs later, when the owner of
 * the fixup list calls the queued functions. A type has to be registered before it can be found.
 */
#include "engine/assets/Fields.h"

#include "engine/assets/Json.h"

#include <cmath>

namespace Engine {

void LoadContext::Defer(std::function<void(const LoadContext&)> fn) const {
    if (!fixups)
        Fail("references cannot be read here");
    // Copied into the closure because the caller's context may be a local, such as the one
    // ReadStruct makes for each key, that is gone when the fixup runs. The copy also keeps the
    // field path for a late error. Whatever the context points to must outlive the fixups.
    LoadContext copy = *this;
    fixups->push_back([copy, fn = std::move(fn)] { fn(copy); });
}

// The first field of that name wins. Null leaves it to the caller to decide whether an unknown
// name is an error, as it is in ReadStruct.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n)
            return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
    for (auto& m : methods)
        if (m.name == n)
            return &m;
    return nullptr;
}

// Built on first use, so code that registers types during static initialisation finds it ready
// whatever the order of initialisation.
TypeRegistry& TypeRegistry::Global() {
    static TypeRegistry registry;
    return registry;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = m_byType.find(type);
    return it == m_byType.end() ? nullptr : it->second;
}

TypeInfo* TypeRegistry::FindMutable(std::type_index type) {
    auto it = m_byType.find(type);
    return it == m_byType.end() ? nullptr : it->second;
}

// m_types owns the object, while both maps hold plain pointers to it; moving the unique_ptr does
// not move the object, so they stay valid. A name already in use throws before any of the tables
// change.
TypeInfo& TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
    if (m_byName.count(info->name))
        throw std::logic_error("two types registered under the name '" + info->name + "'");
    TypeInfo* raw = info.get();
    m_byName[raw->name] = raw;
    m_byType.emplace(raw->type, raw);
    SetRegisteredTypeName(raw->type, raw->name); // what Component::TypeName says
    m_types.push_back(std::move(info));
    return *raw;
}

// Falls back to the name made from the C++ type, so an unregistered type can still be named in a
// message.
std::string TypeRegistry::NameOf(std::type_index type) const {
    if (auto* info = Find(type))
        return info->name;
    return QualifiedTypeName(type);
}

// The lookup uses the component's dynamic type, so a method listed only in a base class's TypeInfo
// is not found here. False means that the type or the method is unknown and nothing was called.
bool InvokeMethod(Component& component, std::string_view method) {
    const TypeInfo* info = TypeRegistry::Global().Find(std::type_index(typeid(component)));
    if (!info)
        return false;
    const MethodInfo* m = info->FindMethod(method);
    if (!m)
        return false;
    m->call(info->fromObject(&component));
    return true;
}

std::vector<std::string> TypeRegistry::Names() const {
    std::vector<std::string> out;
    for (auto& [n, _] : m_byName)
        out.push_back(n);
    return out;
}

namespace detail {

namespace {

// Appends j to out until out holds more than `budget` characters. Every level of nesting writes at least
// one character, so the budget also bounds the depth of the walk.
void QuoteInto(std::string& out, const Json& j, size_t budget) {
    if (out.size() > budget)
        return;
    if (j.is_object() || j.is_array()) {
        out.push_back(j.is_object() ? '{' : '[');
        bool first = true;
        // Testing the budget here keeps the cost of quoting a huge list close to that of a short
        // one.
        for (auto it = j.begin(); it != j.end() && out.size() <= budget; ++it) {
            if (!first)
                out.push_back(',');
            first = false;
            if (j.is_object())
                out += Json(it.key().substr(0, budget)).dump(-1, ' ', false, Json::error_handler_t::replace) +
                       ":";
            QuoteInto(out, *it, budget);
        }
        out.push_back(j.is_object() ? '}' : ']');
    } else if (j.is_string()) {
        // Cut before escaping, so a very long string is not escaped whole. The cut may split a
        // UTF-8 sequence, which the replace handler turns into a replacement character where the
        // default handler would throw.
        out += Json(j.get_ref<const std::string&>().substr(0, budget))
                   .dump(-1, ' ', false, Json::error_handler_t::replace);
    } else if (j.is_binary()) {
        out += "<binary>";
    } else {
        out += j.dump();
    }
}

} // namespace

// Text of up to QUOTE_LIMIT characters comes back whole; longer text is shortened to at most that
// length, dots included.
std::string Quote(const Json& j) {
    std::string out;
    QuoteInto(out, j, QUOTE_LIMIT);
    if (out.size() <= QUOTE_LIMIT)
        return out;
    // Cut at a character boundary, not inside a UTF-8 sequence.
    size_t cut = QUOTE_LIMIT - 3;
    // Bytes of the form 10xxxxxx continue a character, so the cut moves back to the character's
    // first byte and drops it whole: by two bytes when the cut falls on the last byte of a
    // three-byte character.
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
        --cut;
    return out.substr(0, cut) + "...";
}

void FailType(const LoadContext& ctx, const char* expected, const Json& got) {
    ctx.Fail(std::string("expected ") + expected + ", found " + Quote(got));
}

float ReadFloat(const Json& j, const LoadContext& ctx) {
    if (!j.is_number())
        FailType(ctx, "a number", j);
    double d = j.get<double>();
    // Checked while still a double: 1e39 is finite here but does not fit a float, and the cast
    // would be undefined.
    if (!std::isfinite(d) || std::fabs(d) > 3.4e38)
        ctx.Fail("number " + Quote(j) + " is out of range");
    return static_cast<float>(d);
}

// A negative value comes back as its 64-bit two's complement pattern, -1 as 18446744073709551615,
// so a caller with a signed field must cast it back. With min -128 and max 127, 200 fails on max
// and -129 on min.
std::uint64_t ReadInteger(const Json& j, const LoadContext& ctx, std::int64_t min, std::uint64_t max) {
    if (!j.is_number_integer())
        FailType(ctx, "an integer", j);
    // The parser stores non-negative integers as unsigned, and values above the signed 64-bit
    // maximum fit only this way. min is not consulted here, so it can only bound negative values.
    if (j.is_number_unsigned()) {
        const auto u = j.get<std::uint64_t>();
        if (u > max)
            ctx.Fail("integer " + Quote(j) + " is out of range");
        return u;
    }
    const auto s = j.get<std::int64_t>();
    // The sign is tested before the cast, since a negative number would become a huge unsigned one
    // and fail against max.
    if (s < min || (s > 0 && static_cast<std::uint64_t>(s) > max))
        ctx.Fail("integer " + Quote(j) + " is out of range");
    return static_cast<std::uint64_t>(s);
}

std::vector<float> ReadFloats(const Json& j, size_t n, const LoadContext& ctx) {
    if (!j.is_array() || j.size() != n)
        FailType(ctx, (std::string("a list of ") + std::to_string(n) + " numbers").c_str(), j);
    std::vector<float> out;
    for (auto& e : j)
        out.push_back(ReadFloat(e, ctx));
    return out;
}

// Accepts three forms: 7 gives what pick finds on object 7, {"id": 7, "component": "X"} gives that
// object's first component named X, and {"external": 2} gives entry 2 of the context's external
// objects.
Object* ResolveReference(const Json& j, const LoadContext& ctx, const std::type_info& wanted,
                         const std::function<Object*(GameObject*)>& pick) {
    auto findObject = [&](long long id) -> GameObject* {
        if (!ctx.objectsById)
            ctx.Fail("references cannot be read here");
        auto it = ctx.objectsById->find(id);
        if (it == ctx.objectsById->end())
            ctx.Fail("references missing object " + std::to_string(id));
        return it->second;
    };
    if (j.is_number_integer()) {
        GameObject* go = findObject(j.get<long long>());
        Object* o = pick(go);
        if (!o)
            ctx.Fail("object " + std::to_string(j.get<long long>()) + " ('" + go->Name() + "') has no " +
                     QualifiedTypeName(wanted));
        return o;
    }
    if (j.is_object() && j.contains("external")) {
        // The unsigned test rejects negative indexes before the value is read as a size_t.
        if (!ctx.externalObjects || !j["external"].is_number_unsigned() ||
            j["external"].get<size_t>() >= ctx.externalObjects->size())
            ctx.Fail("bad external reference " + Quote(j));
        size_t i = j["external"].get<size_t>();
        // Tokens run parallel to the external objects, so both lists need the same length. The
        // token is asked first, so an object no longer alive resolves to null and its stored
        // pointer is not handed out.
        auto& token = (*ctx.externalTokens)[i];
        return token && token->alive ? (*ctx.externalObjects)[i] : nullptr;
    }
    if (j.is_object() && j.contains("id") && j["id"].is_number_integer()) {
        GameObject* go = findObject(j["id"].get<long long>());
        if (!j.contains("component"))
            return pick(go);
        if (!j["component"].is_string())
            FailType(ctx, "a component type name", j["component"]);
        const std::string type = j["component"].get<std::string>();
        // Matched by name alone; whether the component suits the field is left to the assign
        // function in DeferReference.
        for (auto& c : go->Components())
            if (c->TypeName() == type)
                return c.get();
        ctx.Fail("object " + std::to_string(j["id"].get<long long>()) + " ('" + go->Name() +
                 "') has no component '" + type + "'");
    }
    FailType(ctx, "an object id", j);
}

// A bare 0 means no reference, just as null does.
bool IsNoReference(const Json& j) {
    return j.is_null() || (j.is_number_integer() && j.get<long long>() == 0);
}

// The JSON value is copied because the fixup may outlive it, while wanted is captured by reference
// since a type_info lasts until the program ends. assign returns false when the resolved object
// has the wrong type, which becomes an error.
void DeferReference(const Json& j, const LoadContext& ctx, const std::type_info& wanted,
                    std::function<Object*(GameObject*)> pick, std::function<bool(Object*)> assign) {
    ctx.Defer([copy = j, &wanted, pick = std::move(pick), assign = std::move(assign)](const LoadContext& c) {
        if (!assign(ResolveReference(copy, c, wanted, pick)))
            c.Fail("reference " + Quote(copy) + " is not a " + QualifiedTypeName(wanted));
    });
}

bool IsNull(const Json& j) {
    return j.is_null();
}
bool IsString(const Json& j) {
    return j.is_string();
}
bool IsInteger(const Json& j) {
    return j.is_number_integer();
}
std::string StringOf(const Json& j) {
    return j.get<std::string>();
}
size_t ListSize(const Json& j, const LoadContext& ctx, const char* expected) {
    if (!j.is_array())
        FailType(ctx, expected, j);
    return j.size();
}
const Json& ListItem(const Json& j, size_t i) {
    return j.at(i);
}
void WriteNull(Json& out) {
    out = nullptr;
}
void WriteBool(Json& out, bool v) {
    out = v;
}
void WriteInteger(Json& out, std::int64_t v) {
    out = v;
}
void WriteUnsigned(Json& out, std::uint64_t v) {
    out = v;
}
void WriteNumber(Json& out, double v) {
    out = v;
}
void WriteString(Json& out, const std::string& v) {
    out = v;
}
void WriteNumbers(Json& out, std::initializer_list<float> v) {
    out = Json::array();
    for (float f : v)
        out.push_back(f);
}
void WriteList(Json& out) {
    out = Json::array();
}
// The reference points into the list, so fill it before the next Append, which may move the
// elements.
Json& Append(Json& list) {
    list.push_back(nullptr);
    return list.back();
}

// Only keys present in the JSON are written, so the target must already hold its defaults. An
// unknown key is an error, which catches misspelt field names.
void ReadStruct(const TypeInfo& info, void* target, const Json& j, const LoadContext& ctx) {
    if (!j.is_object())
        FailType(ctx, "an object", j);
    for (auto& [name, value] : j.items()) {
        const FieldInfo* fi = info.FindField(name);
        // A fresh copy for each key keeps one key's path out of the next: inside "stats", the key
        // "hp" reports as "stats.hp".
        LoadContext inner = ctx;
        inner.field = ctx.field + "." + name;
        if (!fi)
            inner.Fail("no field '" + name + "' in " + info.name);
        fi->read(target, value, inner);
    }
}

void WriteStruct(const TypeInfo& info, const void* source, Json& out, const SaveContext& ctx) {
    out = Json::object();
    for (auto& f : info.fields)
        f.write(source, out[f.name], ctx);
}

} // namespace detail

void FieldCodec<bool>::Read(const Json& j, bool& v, const LoadContext& ctx) {
    if (!j.is_boolean())
        detail::FailType(ctx, "true or false", j);
    v = j.get<bool>();
}

void FieldCodec<std::string>::Read(const Json& j, std::string& v, const LoadContext& ctx) {
    if (!j.is_string())
        detail::FailType(ctx, "a string", j);
    v = j.get<std::string>();
}

void FieldCodec<Rgba>::Read(const Json& j, Rgba& v, const LoadContext& ctx) {
    if (j.is_string()) {
        // "#RRGGBB" or "#RRGGBBAA"
        std::string s = j.get<std::string>();
        // Reads two hex digits as a fraction of 255: in "#FF8000", hex(1) is 255 / 255 = 1, hex(3)
        // is 8 * 16 + 0 = 128, about 0.502, and hex(5) is 0.
        auto hex = [&](size_t at) -> float {
            int value = 0;
            for (size_t k = at; k < at + 2; ++k) {
                char ch = s[k];
                int d = (ch >= '0' && ch <= '9')   ? ch - '0'
                        : (ch >= 'a' && ch <= 'f') ? ch - 'a' + 10
                        : (ch >= 'A' && ch <= 'F') ? ch - 'A' + 10
                                                   : -1;
                if (d < 0)
                    ctx.Fail("bad colour " + detail::Quote(j));
                value = value * 16 + d;
            }
            return static_cast<float>(value) / 255.0f;
        };
        // The length is settled before hex runs, so its highest index, 8, is within the string.
        if (!(s.size() == 7 || s.size() == 9) || s[0] != '#')
            ctx.Fail("bad colour " + detail::Quote(j) + " (use \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a])");
        v = Rgba{hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
        return;
    }
    // Without a fourth number the colour is opaque. Numbers in a list are taken as they are, not
    // clamped to 0..1.
    if (j.is_array() && j.size() == 3) {
        auto f = detail::ReadFloats(j, 3, ctx);
        v = Rgba{f[0], f[1], f[2], 1};
        return;
    }
    auto f = detail::ReadFloats(j, 4, ctx);
    v = Rgba{f[0], f[1], f[2], f[3]};
}

void FieldCodec<Quat>::Read(const Json& j, Quat& v, const LoadContext& ctx) {
    // Three numbers are Euler angles; otherwise exactly four are required, the quaternion's own
    // components.
    if (j.is_array() && j.size() == 3) {
        auto f = detail::ReadFloats(j, 3, ctx);
        v = Quat::Euler(Vec3{f[0], f[1], f[2]});
        return;
    }
    auto f = detail::ReadFloats(j, 4, ctx);
    Quat q{f[0], f[1], f[2], f[3]};
    // Tested before normalizing, because a length near zero gives no direction. The limit is on
    // the squared length, so it means a length of about 1e-6; [0, 0, 0, 2] has 4 and becomes [0,
    // 0, 0, 1].
    if (Quat::Dot(q, q) < 1e-12f)
        ctx.Fail("orientation " + detail::Quote(j) + " has zero length");
    v = q.Normalized();
}

void FieldCodec<Curve>::Read(const Json& j, Curve& v, const LoadContext& ctx) {
    if (j.is_string()) {
        try {
            v = Curve::FromName(j.get<std::string>());
        } catch (const std::invalid_argument& e) {
            // Turns the plain exception from FromName into a failure reported through the context.
            ctx.Fail(e.what());
        }
        return;
    }
    if (!j.is_object() || !j.contains("keys") || !j["keys"].is_array())
        detail::FailType(ctx, "a curve name or {\"keys\": [[time, value, inTangent, outTangent], ...]}", j);
    // Built aside and assigned at the end, so a bad key leaves v unchanged.
    Curve c;
    for (auto& k : j["keys"]) {
        if (!k.is_array() || (k.size() != 2 && k.size() != 4))
            detail::FailType(ctx, "a key [time, value] or [time, value, inTangent, outTangent]", k);
        // A key of two numbers keeps the tangents that Keyframe{} starts with.
        Keyframe key{};
        key.time = detail::ReadFloat(k[0], ctx);
        key.value = detail::ReadFloat(k[1], ctx);
        if (k.size() == 4) {
            // Tangents may be infinite (a step); JSON has no infinity, so "inf" strings are accepted.
            auto tangent = [&](const Json& t) -> float {
                if (t.is_string() && (t == "inf" || t == "-inf"))
                    return t == "inf" ? INFINITY : -INFINITY;
                return detail::ReadFloat(t, ctx);
            };
            key.inTangent = tangent(k[2]);
            key.outTangent = tangent(k[3]);
        }
        c.AddKey(key);
    }
    v = c;
}

// Writes the keys form that Read accepts, with four values per key, so a curve that was read by
// name is saved as its keys.
void FieldCodec<Curve>::Write(const Curve& v, Json& out, const SaveContext&) {
    Json keys = Json::array();
    // The JSON library would write an infinite number as null, which Read rejects as a tangent, so
    // infinities become the strings it accepts.
    auto tangent = [](float t) -> Json {
        if (std::isinf(t))
            return t > 0 ? "inf" : "-inf";
        return t;
    };
    for (auto& k : v.Keys())
        keys.push_back(Json::array({k.time, k.value, tangent(k.inTangent), tangent(k.outTangent)}));
    out = Json{{"keys", keys}};
}

} // namespace Engine
