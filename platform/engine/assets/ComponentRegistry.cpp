/*
 * Keeps the process-wide tables that lead from component names and C++ types to entries of field
 * setters, and reads the JSON values those setters take. Slot opens an entry for a name, IndexType
 * records the name of a type, and Find and FindType look entries up. Slot, Find, FindType and
 * Names first make sure the engine's own components are registered, so start-up order does not
 * matter. Entries refer to their base by name, and FindField follows that chain. The detail
 * functions and the Color reader serve the codecs of ComponentFields.h.
 */
#include "engine/assets/ComponentFields.h"

#include <cstdlib>

#include "engine/assets/AnimAssets.h"
#include "engine/assets/AssetPaths.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

namespace engine {

std::map<std::type_index, std::map<std::string, int64_t>>& EnumNames::Table() {
    // Created on first use and never deleted, so the table works for registrations that run during
    // static initialisation and is still there for code running at exit. The two tables below do
    // the same.
    static auto* t = new std::map<std::type_index, std::map<std::string, int64_t>>();
    return *t;
}

namespace {

// A std::map does not move its nodes, so pointers from Find and references from Slot stay valid
// while more components are added.
std::map<std::string, ComponentRegistry::Entry>& Entries() {
    static auto* m = new std::map<std::string, ComponentRegistry::Entry>();
    return *m;
}

std::map<std::type_index, std::string>& TypeNames() {
    static auto* m = new std::map<std::type_index, std::string>();
    return *m;
}

// The engine's own components (their folders do not depend on this one).
void RegisterBuiltins() {
    ComponentRegistry::Register<Transform>().Describe<Transform>();
    EnumNames::Register(kLightTypeNames);
    EnumNames::Register(kLightShadowsNames);
    ComponentRegistry::Register<Light>().Describe<Light>();
    // Both field names lead to the same setter, so templates may use either.
    ComponentRegistry::Register<MeshFilter>()
        .Property("sharedMesh", &MeshFilter::SetSharedMesh)
        .Property("mesh", &MeshFilter::SetSharedMesh);
    // Shared by both mesh renderers. The cast to Renderer is unchecked, so this may be attached
    // only to component types derived from Renderer.
    auto materials = [](Component& c, const TemplateJson& j, const TemplateContext& ctx) {
        std::vector<Material*> list;
        if (!FieldCodec<std::vector<Material*>>::Read(j, ctx, list)) return false;
        static_cast<Renderer&>(c).SetSharedMaterials(list);
        return true;
    };
    ComponentRegistry::Register<MeshRenderer>()
        .Custom("sharedMaterials", materials)
        .Custom("materials", materials)
        .Property("sharedMaterial", &Renderer::SetSharedMaterial)
        .Property("material", &Renderer::SetSharedMaterial)
        .Field("sortingOrder", &Renderer::sortingOrder)
        .Field("shadowCastingMode", &Renderer::shadowCastingMode)
        .Field("receiveShadows", &Renderer::receiveShadows);
    // May come after the fields that use these names, because the enum codec looks them up when a
    // value is read, not when the field is registered.
    EnumNames::Register(kShadowCastingModeNames);
    ComponentRegistry::Register<SkinnedMeshRenderer>()
        .Custom("sharedMaterials", materials)
        .Custom("materials", materials)
        .Property("sharedMaterial", &Renderer::SetSharedMaterial)
        .Field("sortingOrder", &Renderer::sortingOrder)
        .Field("shadowCastingMode", &Renderer::shadowCastingMode)
        .Field("receiveShadows", &Renderer::receiveShadows)
        .Property("sharedMesh", &SkinnedMeshRenderer::SetSharedMesh)
        .Property("rootBone", &SkinnedMeshRenderer::SetRootBone)
        .Custom("bones", [](Component& c, const TemplateJson& j, const TemplateContext& ctx) {
            // Null entries stay in the list, so each bone keeps its index.
            std::vector<Transform*> bones;
            if (!FieldCodec<std::vector<Transform*>>::Read(j, ctx, bones)) return false;
            static_cast<SkinnedMeshRenderer&>(c).SetBones(bones);
            return true;
        });
}

void EnsureBuiltins() {
    static bool done = false;
    if (done) return;
    // Set before registering, because registration comes back here through Slot; set afterwards,
    // it would recurse without end.
    done = true;
    RegisterBuiltins();
    RegisterAnimComponents();
}

}  // namespace

ComponentRegistry::Entry& ComponentRegistry::Slot(const std::string& name) {
    EnsureBuiltins();  // first, so that later registrations of the same name replace them
    Entry& e = Entries()[name];
    // Registering a name again starts from an empty entry, so no setters of the earlier one
    // remain. The address is unchanged, so pointers already handed out see the new content.
    e = Entry{};
    e.name = name;
    return e;
}

const ComponentRegistry::Entry* ComponentRegistry::Find(const std::string& name) {
    EnsureBuiltins();
    auto it = Entries().find(name);
    return it == Entries().end() ? nullptr : &it->second;
}

const ComponentRegistry::Entry* ComponentRegistry::FindType(const std::type_info& type) {
    EnsureBuiltins();
    // Goes from type to name to entry. If type A was registered as "Door" and type B then took
    // that name, looking up A finds B's entry, and the type test turns it into null.
    auto it = TypeNames().find(std::type_index(type));
    if (it == TypeNames().end()) return nullptr;
    const Entry* e = Find(it->second);
    return e && e->type && *e->type == type ? e : nullptr;  // the name may have been taken over
}

void ComponentRegistry::IndexType(const std::type_info& type, const std::string& name) {
    // The latest name recorded for a type wins.
    TypeNames()[std::type_index(type)] = name;
}

std::vector<std::string> ComponentRegistry::Names() {
    EnsureBuiltins();
    std::vector<std::string> out;
    for (auto& [n, e] : Entries()) out.push_back(n);
    return out;
}

// Looks in the entry's own fields first, so a derived component's setter hides one of the same
// name in its base. The search ends when a base is empty or not registered, and the depth limit
// stops it if bases form a circle.
const ComponentRegistry::Setter* ComponentRegistry::Entry::FindField(const std::string& field) const {
    const Entry* e = this;
    for (int depth = 0; e && depth < 16; ++depth) {
        auto it = e->fields.find(field);
        if (it != e->fields.end()) return &it->second;
        e = e->base.empty() ? nullptr : ComponentRegistry::Find(e->base);
    }
    return nullptr;
}

namespace detail {

bool ReadFloats(const TemplateJson& j, float* out, int n) {
    if (j.is_array()) {
        if (int(j.size()) != n) return false;
        for (int i = 0; i < n; ++i) {
            if (!j[size_t(i)].is_number()) return false;
            out[i] = j[size_t(i)].get<float>();
        }
        return true;
    }
    if (j.is_object()) {
        // Only four keys exist, so the object form works for n up to 4.
        static const char* keys[4] = {"x", "y", "z", "w"};
        for (int i = 0; i < n; ++i) {
            auto it = j.find(keys[i]);
            if (it == j.end() || !it->is_number()) return false;
            out[i] = it->get<float>();
        }
        // Refuses extra keys: {"x": 1, "y": 2, "z": 3} is not accepted as a Vector2.
        return j.size() == size_t(n);
    }
    return false;
}

Object* ResolveTemplateRef(const TemplateJson& j, const TemplateContext& ctx, bool& ok, bool& isObjectRef,
                           GameObject*& go) {
    ok = false;
    isObjectRef = false;
    go = nullptr;
    // Exactly one key is allowed, so an object giving both "ref" and "asset" is refused as
    // ambiguous.
    if (!j.is_object() || j.size() != 1) return nullptr;
    if (auto it = j.find("ref"); it != j.end() && it->is_string()) {
        ok = isObjectRef = true;
        go = ctx.FindObject(it->get<std::string>());
        // `ok` stays true here: the JSON was well formed, and the caller stores null.
        if (!go) ctx.Error("no object at '" + it->get<std::string>() + "'");
        return go;
    }
    if (auto it = j.find("asset"); it != j.end() && it->is_string()) {
        ok = true;
        std::string path = it->get<std::string>();
        Object* o = ctx.FindAsset(path);
        if (!o) ctx.Error("the asset '" + path + "' is not loaded");
        return o;
    }
    return nullptr;
}

Object* AdaptAsset(Object* asset, const std::type_info& wanted) {
    // Applies only when exactly Sprite is wanted. Any other asset, null included, passes through
    // unchanged.
    if (wanted == typeid(Sprite))
        if (auto* t = dynamic_cast<Texture2D*>(asset)) return t->defaultSprite();
    return asset;
}

}  // namespace detail

// Takes "#rrggbb", "#rrggbbaa" or a list of three or four numbers. `c` is assigned only after
// everything has been checked, so a failed read leaves it alone.
bool FieldCodec<Color>::Read(const TemplateJson& j, const TemplateContext&, Color& c) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (s.empty() || s[0] != '#' || (s.size() != 7 && s.size() != 9)) return false;
        // Checked beforehand because strtoul would accept signs and spaces and stop quietly at a
        // bad digit.
        for (size_t i = 1; i < s.size(); ++i)
            if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
        auto byte = [&](size_t i) {
            return float(std::strtoul(s.substr(i, 2).c_str(), nullptr, 16)) / 255.0f;
        };
        // Pairs start at 1, after the '#': "#ff8000" gives 255/255 = 1, 128/255 = 0.502 and 0,
        // with alpha 1 as no fourth pair is present.
        c = Color(byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f);
        return true;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
    // Alpha starts at 1, so a list of three numbers is opaque.
    float f[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        f[i] = j[i].get<float>();
    }
    c = Color(f[0], f[1], f[2], f[3]);
    return true;
}

}  // namespace engine
