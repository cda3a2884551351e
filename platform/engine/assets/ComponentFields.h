// The JSON readers of component fields (FieldCodec), for the files that register
// components (VORNIX_REGISTER_COMPONENT) or read template fields; see ComponentRegistry.h.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/TypeName.h"

namespace engine {

namespace detail {
// `ok` is false only when the JSON has the wrong shape. A well-formed reference to something
// missing sets `ok`, reports the error and returns null. `go` is filled only for object
// references.
Object* ResolveTemplateRef(const TemplateJson& j, const TemplateContext& ctx, bool& ok, bool& isObjectRef,
                           GameObject*& go);
// Needs exactly n numbers, as a list or as an object keyed x, y, z, w. On false, `out` may be
// partly written.
bool ReadFloats(const TemplateJson& j, float* out, int n);
// Sprites may be given as textures: the texture's whole-texture sprite.
Object* AdaptAsset(Object* asset, const std::type_info& wanted);
}  // namespace detail

// JSON types are kept strictly apart: true is no number and 1 is no bool. A float field takes 3,
// but an int field refuses 1.5 and also 1.0.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T>>> {
    static bool Read(const TemplateJson& j, const TemplateContext&, T& out) {
        if constexpr (std::is_same_v<T, bool>) {
            if (!j.is_boolean()) return false;
            out = j.get<bool>();
        } else {
            if (!j.is_number()) return false;
            // Without this test the conversion would silently cut 1.7 to 1.
            if constexpr (std::is_integral_v<T>)
                if (!j.is_number_integer()) return false;
            out = j.get<T>();
        }
        return true;
    }
};

// A string must be among the names registered for this enum. An integer is cast as it is, without
// a check that the enum has such a value.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static bool Read(const TemplateJson& j, const TemplateContext&, T& out) {
        if (j.is_number_integer()) {
            out = T(j.get<int64_t>());
            return true;
        }
        return j.is_string() && EnumNames::Find<T>(j.get<std::string>(), out);
    }
};

template <>
struct FieldCodec<std::string> {
    static bool Read(const TemplateJson& j, const TemplateContext&, std::string& out) {
        if (!j.is_string()) return false;
        out = j.get<std::string>();
        return true;
    }
};

// Passing the address of x relies on the members lying next to each other as floats in the order
// they are read. The Vector3, Vector4 and Rect readers depend on the same layout.
template <>
struct FieldCodec<Vector2> {
    static bool Read(const TemplateJson& j, const TemplateContext&, Vector2& v) {
        return detail::ReadFloats(j, &v.x, 2);
    }
};
template <>
struct FieldCodec<Vector3> {
    static bool Read(const TemplateJson& j, const TemplateContext&, Vector3& v) {
        return detail::ReadFloats(j, &v.x, 3);
    }
};
template <>
struct FieldCodec<Vector4> {
    static bool Read(const TemplateJson& j, const TemplateContext&, Vector4& v) {
        return detail::ReadFloats(j, &v.x, 4);
    }
};
template <>
struct FieldCodec<Quaternion> {
    static bool Read(const TemplateJson& j, const TemplateContext&, Quaternion& q) {
        float f[4];
        if (!detail::ReadFloats(j, f, 4)) return false;
        // JSON gives x, y, z, w, but the constructor takes w first: [0, 0, 0, 1] becomes
        // Quaternion(1, 0, 0, 0), the identity.
        q = Quaternion(f[3], f[0], f[1], f[2]);
        return true;
    }
};
// Declared here so that every user of the header picks this specialisation; the body is in
// ComponentRegistry.cpp.
template <>
struct FieldCodec<Color> {
    static bool Read(const TemplateJson& j, const TemplateContext& ctx, Color& c);
};
template <>
struct FieldCodec<Rect> {
    static bool Read(const TemplateJson& j, const TemplateContext&, Rect& r) {
        return detail::ReadFloats(j, &r.x, 4);
    }
};

// Engine objects by pointer: {"ref": path} for objects of the template, {"asset": path}.
template <class T>
struct FieldCodec<T*, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    // False means the JSON has the wrong shape. A missing target or one of the wrong type is
    // reported through ctx.Error and still returns true with a null pointer, so the field ends up
    // empty rather than rejected.
    static bool Read(const TemplateJson& j, const TemplateContext& ctx, T*& out) {
        if (j.is_null()) {
            out = nullptr;
            return true;
        }
        bool ok = false, isObjectRef = false;
        GameObject* go = nullptr;
        Object* o = detail::ResolveTemplateRef(j, ctx, ok, isObjectRef, go);
        if (!ok) return false;
        if (isObjectRef) {
            // The target type decides what is taken from the object: the object itself, its
            // transform, or a component found on it. Other engine types cannot be reached through
            // "ref" and give null.
            if constexpr (std::is_same_v<T, GameObject>)
                out = go;
            else if constexpr (std::is_base_of_v<Transform, T>)
                out = go ? dynamic_cast<T*>(go->transform()) : nullptr;
            else if constexpr (std::is_base_of_v<Component, T>)
                out = go ? go->GetComponent<T>() : nullptr;
            else
                out = nullptr;
            // When `go` is null, ResolveTemplateRef has already reported it; testing it avoids a
            // second error.
            if (go && !out)
                ctx.Error("the object '" + j["ref"].get<std::string>() + "' has no " + ClassName<T>());
            return true;
        }
        // Has to happen before the cast, which would turn a texture given for a Sprite field into
        // null.
        o = detail::AdaptAsset(o, typeid(T));
        out = dynamic_cast<T*>(o);
        if (o && !out) ctx.Error("the asset '" + j["asset"].get<std::string>() + "' is no " + ClassName<T>());
        return true;
    }
};

template <class T>
struct FieldCodec<Ref<T>> {
    static bool Read(const TemplateJson& j, const TemplateContext& ctx, Ref<T>& out) {
        // Read into a plain pointer first, so `out` changes only on success.
        T* p = nullptr;
        if (!FieldCodec<T*>::Read(j, ctx, p)) return false;
        out = Ref<T>(p);
        return true;
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static bool Read(const TemplateJson& j, const TemplateContext& ctx, std::vector<T>& out) {
        if (!j.is_array()) return false;
        // Collected aside, so one bad element fails the whole list and leaves `out` untouched.
        // Elements that read as null are kept, which preserves the positions of the others.
        std::vector<T> v;
        v.reserve(j.size());
        for (auto& e : j) {
            T x{};
            if (!FieldCodec<T>::Read(e, ctx, x)) return false;
            v.push_back(std::move(x));
        }
        out = std::move(v);
        return true;
    }
};

}  // namespace engine
