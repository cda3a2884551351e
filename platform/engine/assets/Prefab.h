// Object templates (prefabs): JSON documents describing a tree of game objects that
// Instantiate builds in the scene. docs/content.md gives the format; in short, a node is
//
//   {"name": "Phone", "active": true, "layer": 0, "tag": "Untagged",
//    "transform": {"type": "Transform", "localPosition": [0, 0, 0], ...},
//    "components": [{"type": "MeshFilter", "sharedMesh": {"asset": "Models/phone.obj"}}, ...],
//    "children": [ ...nodes... ]}
//
// and the document is the root node. Component types and their fields come from the
// ComponentRegistry; an unknown type or field is reported with the template's path and
// skipped. All objects are built inactive and their fields set before the root is
// activated, so Awake and OnEnable see the template's values.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"

namespace engine {

class Prefab final : public Object {
public:
    // Engine.Object.Instantiate(template[, parent[, worldPositionStays]]) makes the copies.
    template <class M>
    static void Describe(M& m) {
        m.Property("path", &Prefab::path);
    }

    // None, with `error` set, when the text is no template document.
    static std::unique_ptr<Prefab> Parse(std::string_view json, std::string path,
                                         std::string* error = nullptr);

    // The asset path the template was loaded from (for messages).
    const std::string& path() const { return m_path; }
    const TemplateJson& document() const { return *m_doc; }

    // Builds the objects under `parent` (the scene root when null). The root is named
    // "<name>(Clone)". With worldPositionStays the template's root placement is taken as
    // a world placement.
    GameObject* Instantiate(Transform* parent = nullptr, bool worldPositionStays = false) const;

    ~Prefab() override;

private:
    Prefab();
    std::string m_path;
    std::unique_ptr<TemplateJson> m_doc;
};

inline GameObject* Instantiate(const Prefab* original, Transform* parent = nullptr,
                               bool worldPositionStays = false) {
    return original ? original->Instantiate(parent, worldPositionStays) : nullptr;
}
// Instantiates a template or copies a game object, whichever `original` is.
GameObject* InstantiateObject(const Object* original, Transform* parent = nullptr,
                              bool worldPositionStays = false);

}  // namespace engine
