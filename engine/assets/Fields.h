// Field descriptions: each component or data-asset type lists its editor fields and callable operations
// once, and the scene loader, the object copier, the level checker and the state dump all use that one
// description.
//
//     struct Spinner : Engine::Component {
//         float m_speed = 1;
//         Engine::Ref<Engine::GameObject> m_target;
//         void Spin();
//         static void Describe(Engine::Fields<Spinner>& f) {
//             f.Field("m_speed", &Spinner::m_speed).Field("m_target", &Spinner::m_target);
//             f.Method("Spin", &Spinner::Spin);
//         }
//     };
//     Engine::TypeRegistry::Global().RegisterComponent<Spinner>("Spinner");
//
// A field's value in a data file is read by FieldCodec<F>; add a specialisation for a new field type.
// This header names the JSON value type without its library (engine/assets/JsonFwd.h): the codecs here
// reach values only through the functions of `detail`, so describing a type costs no JSON parsing. A
// file that reads or builds values itself includes engine/assets/Json.h.
#pragma once

#include "engine/assets/CodecFwd.h"
#include "engine/assets/DataError.h"
#include "engine/assets/JsonFwd.h"
#include "engine/math/Curve.h"
#include "engine/math/Quat.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/scene/TypeName.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace Engine {

class AssetDatabase;
class GameObject;
class Component;
class World;
struct TypeInfo;

// Where a value is being read from, for error messages and for references that are wired after every
// object of the file exists.
struct LoadContext {
    std::string file;
    std::string objectName;
    long long objectId = 0;
    std::string field;
    AssetDatabase* assets = nullptr;
    // Objects of the file by id; objects outside the file by index (copies of live objects).
    std::map<long long, GameObject*>* objectsById = nullptr;
    std::vector<std::shared_ptr<LifeToken>>* externalTokens = nullptr;
    std::vector<Object*>* externalObjects = nullptr;
    std::vector<std::function<void()>>* fixups = nullptr;

    [[noreturn]] void Fail(const std::string& what) const {
        throw DataError(file, objectName, objectId, field, what);
    }
    // Runs `fn` once every object of the file exists (with this context's names for errors).
    void Defer(std::function<void(const LoadContext&)> fn) const;
};

// How a live object's fields are written, for copies: references inside the copied tree by id, others
// as external indices.
struct SaveContext {
    std::function<void(const Object*, Json& out)> writeReference;
};

// Names of an enumeration's values, so data files may name them. Define with VANTAGE_ENUM_NAMES.
template <class E> struct EnumNames { static constexpr bool defined = false; };

#define VANTAGE_ENUM_NAMES(E, ...)                                                                           \
    template <> struct Engine::EnumNames<E> {                                                                \
        static constexpr bool defined = true;                                                                \
        static const std::vector<std::pair<const char*, E>>& List() {                                        \
            static const std::vector<std::pair<const char*, E>> list = __VA_ARGS__;                          \
            return list;                                                                                     \
        }                                                                                                    \
    };

// The functions take a pointer to the exact described type (see TypeInfo::fromObject).
struct FieldInfo {
    std::string name;
    std::function<void(void*, const Json&, const LoadContext&)> read;
    std::function<void(const void*, Json& out, const SaveContext&)> write;
};

struct MethodInfo {
    std::string name;
    std::function<void(void*)> call;
};

enum class TypeKind { Component, Asset };

struct TypeInfo {
    std::string name;
    std::type_index type = std::type_index(typeid(void));
    TypeKind kind = TypeKind::Component;
    std::function<std::unique_ptr<Object>()> create;
    // An object of this type as the pointer the field functions expect.
    std::function<void*(Object*)> fromObject;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    const FieldInfo* FindField(std::string_view n) const;
    const MethodInfo* FindMethod(std::string_view n) const;
};

template <class T> class Fields {
public:
    explicit Fields(TypeInfo& info) : m_info(&info) {}

    template <class F> Fields& Field(std::string name, F T::*member) {
        FieldInfo fi;
        fi.name = std::move(name);
        fi.read = [member](void* o, const Json& j, const LoadContext& ctx) {
            FieldCodec<F>::Read(j, static_cast<T*>(o)->*member, ctx);
        };
        fi.write = [member](const void* o, Json& out, const SaveContext& ctx) {
            FieldCodec<F>::Write(static_cast<const T*>(o)->*member, out, ctx);
        };
        Replace(std::move(fi));
        return *this;
    }
    Fields& Method(std::string name, void (T::*fn)()) {
        MethodInfo mi{std::move(name), [fn](void* o) { (static_cast<T*>(o)->*fn)(); }};
        for (auto& m : m_info->methods)
            if (m.name == mi.name) {
                m = std::move(mi);
                return *this;
            }
        m_info->methods.push_back(std::move(mi));
        return *this;
    }
    // Includes the description of a base class (its fields come first).
    template <class B> Fields& Base() {
        static_assert(std::is_base_of_v<B, T>);
        TypeInfo baseInfo;
        Fields<B> base(baseInfo);
        B::Describe(base);
        for (auto& f : baseInfo.fields) {
            FieldInfo wrapped;
            wrapped.name = f.name;
            wrapped.read = [r = f.read](void* o, const Json& j, const LoadContext& ctx) {
                r(static_cast<B*>(static_cast<T*>(o)), j, ctx);
            };
            wrapped.write = [w = f.write](const void* o, Json& out, const SaveContext& ctx) {
                w(static_cast<const B*>(static_cast<const T*>(o)), out, ctx);
            };
            Replace(std::move(wrapped));
        }
        for (auto& m : baseInfo.methods)
            m_info->methods.push_back(
                MethodInfo{m.name, [c = m.call](void* o) { c(static_cast<B*>(static_cast<T*>(o))); }});
        return *this;
    }

private:
    void Replace(FieldInfo fi) {
        for (auto& f : m_info->fields)
            if (f.name == fi.name) {
                f = std::move(fi);
                return;
            }
        m_info->fields.push_back(std::move(fi));
    }
    TypeInfo* m_info;
};

template <class T, class = void> struct HasDescribe : std::false_type {};
template <class T>
struct HasDescribe<T, std::void_t<decltype(T::Describe(std::declval<Fields<T>&>()))>> : std::true_type {};

// Every type that data files can name. Registration is explicit (each module has a function that
// registers its types) so that nothing depends on static initialisation order.
class TypeRegistry {
public:
    static TypeRegistry& Global();

    template <class T> TypeInfo& RegisterComponent(std::string name) {
        return Register<T>(std::move(name), TypeKind::Component);
    }
    template <class T> TypeInfo& RegisterAsset(std::string name) {
        return Register<T>(std::move(name), TypeKind::Asset);
    }

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    // Registered name of a type, or its qualified C++ name with "::" written as ".".
    std::string NameOf(std::type_index type) const;
    std::vector<std::string> Names() const;

private:
    template <class T> TypeInfo& Register(std::string name, TypeKind kind) {
        auto key = std::type_index(typeid(T));
        if (auto* existing = FindMutable(key))
            return *existing;
        auto info = std::make_unique<TypeInfo>();
        info->name = std::move(name);
        info->type = key;
        info->kind = kind;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            info->create = [] { return std::unique_ptr<Object>(new T()); };
        info->fromObject = [](Object* o) -> void* { return static_cast<T*>(o); };
        if constexpr (HasDescribe<T>::value) {
            Fields<T> f(*info);
            T::Describe(f);
        }
        return Add(std::move(info));
    }
    TypeInfo* FindMutable(std::type_index type);
    TypeInfo& Add(std::unique_ptr<TypeInfo> info);

    std::vector<std::unique_ptr<TypeInfo>> m_types;
    std::map<std::string, TypeInfo*, std::less<>> m_byName;
    std::map<std::type_index, TypeInfo*> m_byType;
};

// Calls a parameterless operation of a component by name (animation events, buttons and event lists in
// data files). False when the component's type has no such operation. Types register their operations
// with Fields<T>::Method.
bool InvokeMethod(Component& component, std::string_view method);

// ---- Codecs of the common field types ----

namespace detail {
// A value as a short text for error messages: at most QUOTE_LIMIT characters ("..." when cut), however
// large or deeply nested the value is.
inline constexpr size_t QUOTE_LIMIT = 60;
std::string Quote(const Json& j);
[[noreturn]] void FailType(const LoadContext& ctx, const char* expected, const Json& got);
float ReadFloat(const Json& j, const LoadContext& ctx);
std::vector<float> ReadFloats(const Json& j, size_t n, const LoadContext& ctx);
// An integer within [min, max], as the bits of a 64-bit value (a negative one in two's complement).
std::uint64_t ReadInteger(const Json& j, const LoadContext& ctx, std::int64_t min, std::uint64_t max);
// Resolves a reference value (null, 0, id, or {"id":..} / {"external":..}) to an object of the file.
Object* ResolveReference(const Json& j, const LoadContext& ctx, const std::type_info& wanted,
                         const std::function<Object*(GameObject*)>& pick);
// True for the values that mean "no reference": null and 0.
bool IsNoReference(const Json& j);
// Resolves `j` once every object of the file exists and hands the object to `assign`; a false answer
// (the object is not of the `wanted` type) fails naming the type.
void DeferReference(const Json& j, const LoadContext& ctx, const std::type_info& wanted,
                    std::function<Object*(GameObject*)> pick, std::function<bool(Object*)> assign);

// What the templates below need of a value, without the JSON library.
bool IsNull(const Json& j);
bool IsString(const Json& j);
bool IsInteger(const Json& j);
std::string StringOf(const Json& j); // the text of a string value
// The number of elements of a list; fails naming `expected` for anything else.
size_t ListSize(const Json& j, const LoadContext& ctx, const char* expected = "a list");
const Json& ListItem(const Json& j, size_t i);
void WriteNull(Json& out);
void WriteBool(Json& out, bool v);
void WriteInteger(Json& out, std::int64_t v);
void WriteUnsigned(Json& out, std::uint64_t v);
void WriteNumber(Json& out, double v);
void WriteString(Json& out, const std::string& v);
void WriteNumbers(Json& out, std::initializer_list<float> v);
// Makes `out` an empty list; Append adds a null element and answers it, to be written in place.
void WriteList(Json& out);
Json& Append(Json& list);
} // namespace detail

template <> struct FieldCodec<bool> {
    static void Read(const Json& j, bool& v, const LoadContext& ctx);
    static void Write(bool v, Json& out, const SaveContext&) { detail::WriteBool(out, v); }
};

template <class I> struct FieldCodec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static void Read(const Json& j, I& v, const LoadContext& ctx) {
        v = static_cast<I>(detail::ReadInteger(j, ctx,
                                               static_cast<std::int64_t>(std::numeric_limits<I>::min()),
                                               static_cast<std::uint64_t>(std::numeric_limits<I>::max())));
    }
    static void Write(I v, Json& out, const SaveContext&) {
        if constexpr (std::is_signed_v<I>)
            detail::WriteInteger(out, v);
        else
            detail::WriteUnsigned(out, v);
    }
};

template <class F> struct FieldCodec<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static void Read(const Json& j, F& v, const LoadContext& ctx) {
        v = static_cast<F>(detail::ReadFloat(j, ctx));
    }
    static void Write(F v, Json& out, const SaveContext&) {
        detail::WriteNumber(out, static_cast<double>(v));
    }
};

template <> struct FieldCodec<std::string> {
    static void Read(const Json& j, std::string& v, const LoadContext& ctx);
    static void Write(const std::string& v, Json& out, const SaveContext&) { detail::WriteString(out, v); }
};

template <> struct FieldCodec<Vec2> {
    static void Read(const Json& j, Vec2& v, const LoadContext& ctx) {
        auto f = detail::ReadFloats(j, 2, ctx);
        v = Vec2{f[0], f[1]};
    }
    static void Write(const Vec2& v, Json& out, const SaveContext&) { detail::WriteNumbers(out, {v.x, v.y}); }
};

template <> struct FieldCodec<Vec3> {
    static void Read(const Json& j, Vec3& v, const LoadContext& ctx) {
        auto f = detail::ReadFloats(j, 3, ctx);
        v = Vec3{f[0], f[1], f[2]};
    }
    static void Write(const Vec3& v, Json& out, const SaveContext&) {
        detail::WriteNumbers(out, {v.x, v.y, v.z});
    }
};

template <> struct FieldCodec<Rgba> {
    static void Read(const Json& j, Rgba& v, const LoadContext& ctx);
    static void Write(const Rgba& v, Json& out, const SaveContext&) {
        detail::WriteNumbers(out, {v.r, v.g, v.b, v.a});
    }
};

// Orientations are written as Euler angles [x, y, z] in degrees, or a quaternion [x, y, z, w].
template <> struct FieldCodec<Quat> {
    static void Read(const Json& j, Quat& v, const LoadContext& ctx);
    static void Write(const Quat& v, Json& out, const SaveContext&) {
        detail::WriteNumbers(out, {v.x, v.y, v.z, v.w});
    }
};

// Curves: a name ("linear", "easeInOut") or {"keys": [[time, value, inTangent, outTangent], ...]}.
template <> struct FieldCodec<Curve> {
    static void Read(const Json& j, Curve& v, const LoadContext& ctx);
    static void Write(const Curve& v, Json& out, const SaveContext&);
};

template <class E> struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Read(const Json& j, E& v, const LoadContext& ctx) {
        using U = std::underlying_type_t<E>;
        if constexpr (EnumNames<E>::defined) {
            if (detail::IsString(j)) {
                const std::string text = detail::StringOf(j);
                for (auto& [name, value] : EnumNames<E>::List())
                    if (text == name) {
                        v = value;
                        return;
                    }
                ctx.Fail("unknown value " + detail::Quote(j));
            }
        }
        if (!detail::IsInteger(j))
            detail::FailType(ctx, "an enumeration value", j);
        U u{};
        FieldCodec<U>::Read(j, u, ctx);
        v = static_cast<E>(u);
    }
    static void Write(E v, Json& out, const SaveContext& ctx) {
        if constexpr (EnumNames<E>::defined) {
            for (auto& [name, value] : EnumNames<E>::List())
                if (value == v) {
                    detail::WriteString(out, name);
                    return;
                }
        }
        FieldCodec<std::underlying_type_t<E>>::Write(static_cast<std::underlying_type_t<E>>(v), out, ctx);
    }
};

template <class F> struct FieldCodec<std::vector<F>> {
    static void Read(const Json& j, std::vector<F>& v, const LoadContext& ctx) {
        const size_t n = detail::ListSize(j, ctx);
        // Elements are read into place; references among them are wired later, so the vector must not
        // reallocate after this point.
        v.clear();
        v.resize(n);
        std::string base = ctx.field;
        for (size_t i = 0; i < n; ++i) {
            LoadContext elem = ctx;
            elem.field = base + "[" + std::to_string(i) + "]";
            FieldCodec<F>::Read(detail::ListItem(j, i), v[i], elem);
        }
    }
    static void Write(const std::vector<F>& v, Json& out, const SaveContext& ctx) {
        detail::WriteList(out);
        for (auto& e : v)
            FieldCodec<F>::Write(e, detail::Append(out), ctx);
    }
};

// Plain data structs with their own Describe(Fields<S>&) are written as objects.
template <class S>
struct FieldCodec<S, std::enable_if_t<HasDescribe<S>::value && !std::is_base_of_v<Object, S>>> {
    static void Read(const Json& j, S& v, const LoadContext& ctx);
    static void Write(const S& v, Json& out, const SaveContext& ctx);
};

// References to scene objects and components of the same file: an object id (0 or null for none).
template <class T> struct FieldCodec<Ref<T>> {
    static void Read(const Json& j, Ref<T>& v, const LoadContext& ctx) {
        v.Reset();
        if (detail::IsNoReference(j))
            return;
        Ref<T>* target = &v;
        detail::DeferReference(
            j, ctx, typeid(T),
            [](GameObject* go) -> Object* {
                if constexpr (std::is_same_v<T, GameObject>)
                    return go;
                else
                    return PickComponent<T>(go);
            },
            [target](Object* o) {
                T* t = dynamic_cast<T*>(o);
                if (t)
                    *target = Ref<T>(t);
                return t != nullptr;
            });
    }
    static void Write(const Ref<T>& v, Json& out, const SaveContext& ctx) {
        if (!v)
            detail::WriteNull(out);
        else
            ctx.writeReference(v.Get(), out);
    }
    template <class C> static Object* PickComponent(GameObject* go) {
        return go ? go->GetComponent<C>() : nullptr;
    }
};

// Describes a plain struct's fields into a TypeInfo of its own (cached per type).
template <class S> const TypeInfo& DescribeStruct() {
    static const TypeInfo info = [] {
        TypeInfo i;
        i.name = QualifiedTypeName(typeid(S));
        Fields<S> f(i);
        S::Describe(f);
        return i;
    }();
    return info;
}

namespace detail {
void ReadStruct(const TypeInfo& info, void* target, const Json& j, const LoadContext& ctx);
void WriteStruct(const TypeInfo& info, const void* source, Json& out, const SaveContext& ctx);
} // namespace detail

template <class S>
void FieldCodec<S, std::enable_if_t<HasDescribe<S>::value && !std::is_base_of_v<Object, S>>>::Read(
    const Json& j, S& v, const LoadContext& ctx) {
    detail::ReadStruct(DescribeStruct<S>(), &v, j, ctx);
}
template <class S>
void FieldCodec<S, std::enable_if_t<HasDescribe<S>::value && !std::is_base_of_v<Object, S>>>::Write(
    const S& v, Json& out, const SaveContext& ctx) {
    detail::WriteStruct(DescribeStruct<S>(), &v, out, ctx);
}

} // namespace Engine
