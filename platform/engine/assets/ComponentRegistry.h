// The component registry: maps the component type names used in object templates to C++
// component types and their fields, so that a template (Prefab.h) can add components and
// set their fields.
//
// A component describes its members once, in its class, for both object templates and the
// Lua bindings (lua::Class::Describe reads the same list):
//
//   // PhoneChipModule.h
//   template <class M>
//   static void Describe(M& m) {
//       m.Field("minX", &PhoneChipModule::minX)                             // a public data member
//           .Field("m_phoneBack", &PhoneChipModule::m_phoneBack)            // Ref<GameObject>, GameObject*
//           .Property("speed", &PhoneChipModule::speed, &PhoneChipModule::SetSpeed);  // getter, setter
//   }
//
// and registers itself in its own source file, next to the class (which includes
// engine/assets/ComponentFields.h, the JSON readers of the fields); members that only
// templates set go on top (Lua-only ones go on top in its binding):
//
//   // PhoneChipModule.cpp
//   VORNIX_REGISTER_COMPONENT(PhoneChipModule, .Describe<PhoneChipModule>()
//       .Property("layout", &PhoneChipModule::SetLayout))                  // a setter taking one value
//
// A description may also hold what only scripts see (Method, Static, read-only Property,
// Enum, Doc: see lua/Class.h); templates skip those, and take an enumeration's names.
// Describe lists a class's own members; a base class without an entry of its own is
// described at each registration (.Describe<Collider>().Describe<BoxCollider>()), a base
// with an entry is named with .Base("Graphic").
//
// Scripts add components through the same entries (go:AddComponent(Game.X) finds the entry of
// the class's C++ type), so every component scripts may add registers, with no fields if
// templates set none: VORNIX_REGISTER_COMPONENT(client::GameLaunch).
//
// The template name is the unqualified class name. Put the registration in the .cpp file
// that defines the class's first out-of-line virtual function (its destructor, say):
// then every program that uses the class links the registration too.
//
// Field values in templates are JSON: numbers and booleans; strings; [x, y(, z(, w))]
// for vectors; [r, g, b(, a)] or "#RRGGBB(AA)" for colours; [x, y, w, h] for rectangles;
// [x, y, z, w] for quaternions; enumerations as integers or by the names given to
// RegisterEnum; {"ref": "Child/Path"} for a game object, transform or component of the
// same template (path from the template root, "" for the root); {"asset": "Asset/Path"}
// for an asset (a texture given where a sprite is wanted yields its whole-texture
// sprite); null for none; arrays for std::vector fields. Other field types get a
// FieldCodec<T> specialisation or a Custom setter.
//
// The "enabled" field of every behaviour is handled by the template loader.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/TypeName.h"

namespace engine {

using TemplateJson = nlohmann::ordered_json;

// What a field setter may ask while a template is being instantiated.
class TemplateContext {
public:
    virtual ~TemplateContext() = default;
    virtual const std::string& templatePath() const = 0;
    // The object of this instance at a path from the template root ("" = the root).
    virtual GameObject* FindObject(const std::string& path) const = 0;
    // An asset by asset path (assets::ResolveAsset).
    virtual Object* FindAsset(const std::string& assetPath) const = 0;
    // Reports a problem as "Template <path>: <message>".
    virtual void Error(const std::string& message) const = 0;
};

// Names of enumeration values, for fields given by name.
class EnumNames {
public:
    template <class E>
    static void Register(std::initializer_list<std::pair<const char*, E>> names) {
        Add<E>(names);
    }
    template <class E, size_t N>
    static void Register(const std::pair<const char*, E> (&names)[N]) {
        Add<E>(names);
    }
    template <class E>
    static bool Find(const std::string& name, E& out) {
        auto t = Table().find(std::type_index(typeid(E)));
        if (t == Table().end()) return false;
        auto it = t->second.find(name);
        if (it == t->second.end()) return false;
        out = E(it->second);
        return true;
    }

private:
    template <class E, class Names>
    static void Add(const Names& names) {
        auto& m = Table()[std::type_index(typeid(E))];
        for (auto& [n, v] : names) m[n] = int64_t(v);
    }
    static std::map<std::type_index, std::map<std::string, int64_t>>& Table();
};

// Reads a JSON value into a field of type T; false when the value does not fit. The
// readers are in engine/assets/ComponentFields.h, which registrations include.
template <class T, class Enable = void>
struct FieldCodec;

class ComponentRegistry {
public:
    // Sets one field from its JSON value; false when the value does not fit the field.
    using Setter = std::function<bool(Component&, const TemplateJson&, const TemplateContext&)>;

    struct Entry {
        std::string name;
        std::string base;  // entry whose fields this type also has ("" for none)
        std::function<Component*(GameObject&)> add;
        std::map<std::string, Setter> fields;
        bool isTransform = false;
        const std::type_info* type = nullptr;
        // The setter of a field, looked up through the base entries too.
        const Setter* FindField(const std::string& field) const;
    };

    class Builder {
    public:
        explicit Builder(Entry& e) : m_e(e) {}
        // A public data member.
        template <class C, class V>
        Builder& Field(const std::string& name, V C::*member) {
            m_e.fields[name] = [member](Component& c, const TemplateJson& j, const TemplateContext& ctx) {
                auto* self = dynamic_cast<C*>(&c);
                return self && FieldCodec<V>::Read(j, ctx, self->*member);
            };
            return *this;
        }
        // A setter taking one value.
        template <class C, class V>
        Builder& Property(const std::string& name, void (C::*setter)(V)) {
            using Value = std::remove_cvref_t<V>;
            m_e.fields[name] = [setter](Component& c, const TemplateJson& j, const TemplateContext& ctx) {
                auto* self = dynamic_cast<C*>(&c);
                Value v{};
                if (!self || !FieldCodec<Value>::Read(j, ctx, v)) return false;
                (self->*setter)(std::move(v));
                return true;
            };
            return *this;
        }
        // A property as a member description gives it: templates set it through the setter.
        template <class G, class C, class V>
        Builder& Property(const std::string& name, const G&, void (C::*setter)(V)) {
            return Property(name, setter);
        }
        // ... or through a data member or a callable (C&, value); read-only ones are Lua's.
        template <class G, class S>
        Builder& Property(const std::string& name, const G&, const S& setter) {
            if constexpr (std::is_member_object_pointer_v<S>)
                return Field(name, setter);
            else if constexpr (!std::is_null_pointer_v<S>)
                return CallableSetter(name, setter, &S::operator());
            else
                return *this;
        }
        template <class G>
        Builder& Property(const std::string&, const G&) {
            return *this;
        }
        // Enumerations described with the members: templates may give their values by name.
        template <class E, size_t N>
        Builder& Enum(const char*, const std::pair<const char*, E> (&names)[N]) {
            EnumNames::Register(names);
            return *this;
        }
        // What only scripts see: operations, read-only and class-wide members, docs.
        template <class... A>
        Builder& Method(const A&...) {
            return *this;
        }
        template <class... A>
        Builder& Static(const A&...) {
            return *this;
        }
        template <class... A>
        Builder& StaticProperty(const A&...) {
            return *this;
        }
        template <class... A>
        Builder& Constant(const A&...) {
            return *this;
        }
        template <class... A>
        Builder& ReadOnlyField(const A&...) {
            return *this;
        }
        template <class... A>
        Builder& Doc(const A&...) {
            return *this;
        }
        // The members T describes (T::Describe; see the top of this file).
        template <class T>
        Builder& Describe() {
            T::Describe(*this);
            return *this;
        }
        Builder& Custom(const std::string& name, Setter setter) {
            m_e.fields[name] = std::move(setter);
            return *this;
        }
        // Inherits the fields of another registered type (a base class).
        Builder& Base(const std::string& baseName) {
            m_e.base = baseName;
            return *this;
        }
        Entry& entry() { return m_e; }

    private:
        template <class S, class L, class C, class V>
        Builder& CallableSetter(const std::string& name, const S& setter, void (L::*)(C&, V) const) {
            using Self = std::remove_cvref_t<C>;
            using Value = std::remove_cvref_t<V>;
            m_e.fields[name] = [setter](Component& c, const TemplateJson& j, const TemplateContext& ctx) {
                auto* self = dynamic_cast<Self*>(&c);
                Value v{};
                if (!self || !FieldCodec<Value>::Read(j, ctx, v)) return false;
                setter(*self, std::move(v));
                return true;
            };
            return *this;
        }
        Entry& m_e;
    };

    // Registers T under `name` (default: the class name); a second registration of the
    // same name replaces the first.
    template <class T>
    static Builder Register(const std::string& name = ClassName<T>()) {
        static_assert(std::is_base_of_v<Component, T>, "only components can be registered");
        Entry& e = Slot(name);
        e.add = [](GameObject& go) -> Component* { return go.AddComponent<T>(); };
        e.type = &typeid(T);
        IndexType(typeid(T), name);
        e.isTransform = std::is_base_of_v<Transform, T>;
        if constexpr (std::is_base_of_v<Transform, T> && !std::is_same_v<Transform, T>) e.base = "Transform";
        return Builder(e);
    }

    static const Entry* Find(const std::string& name);
    // The entry last registered for a C++ type (scripts add components by class), or null.
    static const Entry* FindType(const std::type_info& type);
    static std::vector<std::string> Names();

private:
    static Entry& Slot(const std::string& name);
    static void IndexType(const std::type_info& type, const std::string& name);
};

#define VX_REG_CONCAT2(a, b) a##b
#define VX_REG_CONCAT(a, b) VX_REG_CONCAT2(a, b)
// Registers a component type with its fields (see the top of this file).
#define VORNIX_REGISTER_COMPONENT(Type, ...)                                                    \
    [[maybe_unused]] static const bool VX_REG_CONCAT(vx_component_registered_, __LINE__) = [] { \
        auto vx_builder = ::engine::ComponentRegistry::Register<Type>();                        \
        (void)vx_builder __VA_ARGS__;                                                           \
        return true;                                                                            \
    }()

}  // namespace engine
