/*
 * Parses template documents and builds game object trees from them in two passes. The first pass
 * walks the JSON, creating objects and components and queuing each component with its JSON node;
 * the second applies the queued fields through the ComponentRegistry setters. The setters call
 * back into the builder, as their TemplateContext, to resolve object paths and assets. The root
 * stays inactive through both passes. Problems inside a node are logged and building goes on,
 * whereas a document that fails to parse yields no template.
 */
#include "engine/assets/Prefab.h"

#include "engine/assets/ComponentFields.h"

#include <vector>

#include "engine/assets/AssetPaths.h"
#include "engine/core/Debug.h"

namespace engine {

namespace {

// Holds the state of one instantiation: the root, the queue of pending fields and the node named
// in messages. It keeps a reference to the prefab and pointers into its document, so the prefab
// must outlive it.
class Builder final : public TemplateContext {
public:
    explicit Builder(const Prefab& p) : m_prefab(p) {}
    const std::string& templatePath() const override { return m_prefab.path(); }
    GameObject* FindObject(const std::string& path) const override {
        // There is no root until Build has created it, and a path can't resolve before then.
        if (!m_root) return nullptr;
        if (path.empty() || path == ".") return m_root;
        Transform* t = m_root->transform()->Find(path);
        return t ? t->gameObject() : nullptr;
    }
    Object* FindAsset(const std::string& assetPath) const override { return assets::ResolveAsset(assetPath); }
    void Error(const std::string& message) const override {
        // m_where adds the node's path: a problem in child "Screen" of root "Phone" is logged as
        // "Template <path>: Phone/Screen: ...".
        Debug::LogError("Template " + m_prefab.path() + ": " + (m_where.empty() ? "" : m_where + ": ") +
                        message);
    }

    // With worldPositionStays the root is created without a parent, so the fields place it in
    // world space, and it is attached afterwards. Take a root localPosition of [1, 2, 3] and an
    // unrotated, unscaled parent at [10, 0, 0]: the root ends at world [1, 2, 3] with the flag and
    // at [11, 2, 3] without it.
    GameObject* Build(Transform* parent, bool worldPositionStays) {
        const TemplateJson& doc = m_prefab.document();
        GameObject* root =
            GameObject::Create(NodeName(doc) + "(Clone)", worldPositionStays ? nullptr : parent);
        // This must precede BuildNode, so that components are added to an inactive object.
        root->SetActive(false);
        m_root = root;
        BuildNode(doc, root, NodeName(doc));
        // Fields last, so references between the objects resolve.
        for (auto& p : m_pending) {
            m_where = p.where;
            ApplyFields(*p.component, *p.entry, *p.json);
        }
        m_where.clear();
        // Attaching waits until the root's transform fields are applied, since it is the resulting
        // world placement that has to be kept.
        if (worldPositionStays && parent) root->transform()->SetParent(parent, true);
        root->SetActive(ActiveFlag(doc));
        return root;
    }

private:
    // A component whose fields are still to be set. The json pointer refers into the prefab's
    // document, which is not changed during the build; where is copied for later messages.
    struct Pending {
        Component* component;
        const ComponentRegistry::Entry* entry;
        const TemplateJson* json;
        std::string where;
    };

    // A missing or non-string name becomes "GameObject"; an empty string is kept as it is.
    static std::string NodeName(const TemplateJson& n) {
        auto it = n.find("name");
        return it != n.end() && it->is_string() ? it->get<std::string>() : std::string("GameObject");
    }
    // Only an explicit false makes a node inactive; a missing or non-boolean value counts as
    // active.
    static bool ActiveFlag(const TemplateJson& n) {
        auto it = n.find("active");
        return it == n.end() || !it->is_boolean() || it->get<bool>();
    }

    // Handles one node and recurses into its children, depth first. A node's transform is queued
    // before its components, and those before its children's, which is also the order in which
    // fields are applied later.
    void BuildNode(const TemplateJson& n, GameObject* go, const std::string& where) {
        m_where = where;
        if (auto it = n.find("layer"); it != n.end()) {
            if (it->is_number_integer())
                go->SetLayer(it->get<int>());
            else
                Error("\"layer\" must be an integer");
        }
        if (auto it = n.find("tag"); it != n.end()) {
            if (it->is_string())
                go->SetTag(it->get<std::string>());
            else
                Error("\"tag\" must be a string");
        }
        if (auto it = n.find("transform"); it != n.end() && it->is_object()) {
            std::string type = it->value("type", std::string("Transform"));
            const ComponentRegistry::Entry* e = ComponentRegistry::Find(type);
            if (!e || !e->isTransform) {
                Error("unknown transform type '" + type + "'; using Transform");
                e = ComponentRegistry::Find("Transform");
            }
            // A game object already has a transform, so the plain type reuses it and other types
            // are added through their entry. If adding gives null, the existing transform receives
            // the fields.
            Component* t = type == "Transform" || !e->add ? go->transform() : e->add(*go);
            if (!t) t = go->transform();
            m_pending.push_back({t, e, &*it, where});
        }
        if (auto it = n.find("components"); it != n.end()) {
            if (!it->is_array())
                Error("\"components\" must be a list");
            else
                for (auto& c : *it) {
                    m_where = where;
                    std::string type = c.is_object() ? c.value("type", std::string()) : std::string();
                    const ComponentRegistry::Entry* e =
                        type.empty() ? nullptr : ComponentRegistry::Find(type);
                    // Transform types are refused here, because a node's transform comes from its
                    // "transform" key.
                    if (!e || e->isTransform || !e->add) {
                        Error(type.empty() ? "a component without \"type\"; skipped"
                                           : "unknown component type '" + type + "'; skipped");
                        continue;
                    }
                    // When add returns null, nothing is queued and the component's fields are
                    // dropped without a message.
                    if (Component* comp = e->add(*go)) m_pending.push_back({comp, e, &c, where});
                }
        }
        if (auto it = n.find("children"); it != n.end()) {
            if (!it->is_array())
                Error("\"children\" must be a list");
            else
                for (auto& child : *it) {
                    if (!child.is_object()) {
                        Error("a child that is not an object; skipped");
                        continue;
                    }
                    std::string name = NodeName(child);
                    GameObject* cg = GameObject::Create(name, go->transform());
                    // The child's own flag can be set at once, as the inactive root above it keeps
                    // the whole tree inactive until the end of Build.
                    if (!ActiveFlag(child)) cg->SetActive(false);
                    BuildNode(child, cg, where + "/" + name);
                }
        }
    }

    // Applies the keys in document order. Each one is handled separately, so a bad field is
    // reported and the rest are still set.
    void ApplyFields(Component& c, const ComponentRegistry::Entry& e, const TemplateJson& j) {
        for (auto& [key, value] : j.items()) {
            if (key == "type") continue;
            if (key == "enabled") {
                // Only behaviours can be enabled or disabled, so this key on another kind of
                // component is reported as an error too.
                if (auto* b = dynamic_cast<Behaviour*>(&c); b && value.is_boolean())
                    b->SetEnabled(value.get<bool>());
                else
                    Error("\"enabled\" of " + e.name + " must be true or false");
                continue;
            }
            const ComponentRegistry::Setter* s = e.FindField(key);
            if (!s) {
                Error("unknown field '" + key + "' of " + e.name + "; skipped");
                continue;
            }
            bool ok = false;
            // Setters may throw, as the JSON library does on a type mismatch; catching it here
            // keeps one bad value from abandoning a half-built tree.
            try {
                ok = (*s)(c, value, *this);
            } catch (const std::exception& ex) {
                Error("field '" + key + "' of " + e.name + ": " + ex.what());
                continue;
            }
            if (!ok) Error("the value of field '" + key + "' of " + e.name + " does not fit; skipped");
        }
    }

    const Prefab& m_prefab;
    GameObject* m_root = nullptr;
    std::vector<Pending> m_pending;
    std::string m_where;
};

}  // namespace

// The document is allocated up front, so document() can dereference m_doc even before Parse fills
// it.
Prefab::Prefab() : m_doc(std::make_unique<TemplateJson>()) {}
// Defined here because deleting the JSON document needs its complete type, while the header sees
// only a forward declaration.
Prefab::~Prefab() = default;

std::unique_ptr<Prefab> Prefab::Parse(std::string_view json, std::string path, std::string* error) {
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<Prefab> p(new Prefab());
    try {
        *p->m_doc = TemplateJson::parse(json);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return nullptr;
    }
    if (!p->m_doc->is_object()) {
        if (error) *error = "the document must be a JSON object";
        return nullptr;
    }
    p->m_path = std::move(path);
    auto it = p->m_doc->find("name");
    p->SetName(it != p->m_doc->end() && it->is_string() ? it->get<std::string>() : std::string("GameObject"));
    return p;
}

GameObject* Prefab::Instantiate(Transform* parent, bool worldPositionStays) const {
    // A new builder for each call keeps the root and queue of one copy apart from those of the
    // next.
    Builder b(*this);
    return b.Build(parent, worldPositionStays);
}

// Returns null when original is null or is neither a template nor a game object, since both casts
// then give null.
GameObject* InstantiateObject(const Object* original, Transform* parent, bool worldPositionStays) {
    if (auto* p = dynamic_cast<const Prefab*>(original)) return p->Instantiate(parent, worldPositionStays);
    if (auto* g = dynamic_cast<const GameObject*>(original))
        return InstantiateGameObject(g, parent, worldPositionStays);
    return nullptr;
}

}  // namespace engine
