/*
 * Builds, searches, switches on and off, destroys and copies game objects. An object owns its
 * components, the transform first among them, and the transforms form the hierarchy that the other
 * operations walk. Activity flows from parent to child and reaches components as ActivateInternal
 * and DeactivateInternal. Destroy only queues an object's id, while DestroyImmediate runs the
 * callbacks and frees the subtree at once. Copying builds the whole tree asleep, then redirects
 * references, places the copy and wakes it. Names and tags live in shared process-wide tables.
 */
#include "engine/core/GameObject.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

#include "engine/core/Debug.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {

namespace {
// The index's keys are views into the strings of texts. A deque leaves its elements in place when
// it grows at the end; a vector would move them and leave the keys dangling. texts must be
// declared first, because the initialiser of index reads it.
struct Tags {
    std::deque<std::string> texts{"Untagged"};
    std::unordered_map<std::string_view, uint16_t> index{{texts.front(), 0}};
};
Tags& TagTable() {
    static auto* t = new Tags();
    return *t;
}
// Maps a name to the number of objects that use it; an entry goes when its count returns to 0.
std::unordered_map<std::string, uint32_t>& NameTable() {
    static auto* names = new std::unordered_map<std::string, uint32_t>();
    return *names;
}
}  // namespace

// Returns the tag's index, adding the text on first use. Entries are not removed, so an index held
// by an object stays valid. Index 0 is "Untagged" and doubles as the fallback when the 16-bit
// range is used up.
uint16_t GameObject::InternTag(std::string tag) {
    Tags& t = TagTable();
    if (auto it = t.index.find(tag); it != t.index.end()) return it->second;
    if (t.texts.size() > 0xffff) {
        Debug::LogError("SetTag: too many tags; '" + tag + "' is kept as \"Untagged\".");
        return 0;
    }
    const auto i = uint16_t(t.texts.size());
    t.texts.push_back(std::move(tag));
    t.index.emplace(t.texts.back(), i);
    return i;
}

const std::string& GameObject::TagText(uint16_t tag) {
    return TagTable().texts[tag];
}

// Adds one use of the name and returns its map entry. Entries of an unordered_map keep their
// address when it rehashes, so objects can hold the pointer until they release it.
const GameObject::Name* GameObject::AcquireName(std::string name) {
    auto& names = NameTable();
    auto it = names.try_emplace(std::move(name), 0).first;
    ++it->second;
    return &*it;
}

void GameObject::ReleaseName(const Name* name) {
    if (--const_cast<Name*>(name)->second != 0) return;
    auto& names = NameTable();
    // Erased through an iterator, since the key passed to find lives inside the entry being
    // removed.
    names.erase(names.find(name->first));
}

void GameObject::SetName(std::string name) {
    if (name == m_name->first) return;
    const Name* old = m_name;
    // Renaming one of two objects called "A" to a new name "B" takes A's count from 2 to 1 and B's
    // from 0 to 1.
    m_name = AcquireName(std::move(name));
    ReleaseName(old);
}

GameObject::GameObject(std::string name) : m_name(AcquireName(std::move(name))) {
    auto t = std::make_unique<Transform>();
    m_transform = t.get();
    t->m_gameObject = this;
    t->SetType(&ComponentTypeOf<Transform>());
    m_components.push_back(std::move(t));
}

GameObject::~GameObject() {
    m_components.clear();  // they may read the name while they go
    ReleaseName(m_name);
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    auto* go = new GameObject(std::move(name));
    World::Get().active.AddRoot(go);
    if (parent) go->m_transform->SetParent(parent, false);
    return go;
}

Scene* GameObject::scene() const {
    const Transform* r = m_transform->root();
    // Only the root of a hierarchy is asked for its scene; the objects below it find theirs
    // through it.
    return r->gameObject()->rootScene();
}

Component* GameObject::Attach(std::unique_ptr<Component> c, const ComponentType* type) {
    Component* p = c.get();
    p->m_gameObject = this;
    p->SetType(type);
    // Stored before it is activated, so that Awake already finds the component on its object. On
    // an inactive object, waking is left to UpdateActiveInHierarchy.
    m_components.push_back(std::move(c));
    if (m_activeInHierarchy) p->ActivateInternal();
    return p;
}

Component* GameObject::AddComponentInstance(std::unique_ptr<Component> c, const ComponentType* type) {
    if (!c) return nullptr;
    // An object has one transform, so a new one takes the old one's place instead of being added
    // beside it.
    if (auto* t = dynamic_cast<Transform*>(c.get())) {
        c.release();
        return ReplaceTransform(std::unique_ptr<Transform>(t), type);
    }
    return Attach(std::move(c), type);
}

// Swaps in a new transform that takes over the old one's local placement, parent, sibling position
// and children. These must all be taken before the old transform is deleted in the loop below, and
// m_transform must point to the new one by then.
Transform* GameObject::ReplaceTransform(std::unique_ptr<Transform> t, const ComponentType* type) {
    Transform* old = m_transform;
    Transform* nt = t.get();
    nt->m_gameObject = this;
    nt->SetType(type);
    nt->m_localPosition = old->m_localPosition;
    nt->m_localRotation = old->m_localRotation;
    nt->m_localScale = old->m_localScale;
    Transform* parent = old->m_parent;
    // Read while the old transform is still attached. For the middle one of three children this is
    // 1, and the new transform is attached at 1 again.
    int index = parent ? old->GetSiblingIndex() : -1;
    if (parent) parent->DetachChild(old);
    old->MoveChildrenTo(nt);
    m_transform = nt;
    for (auto& c : m_components)
        if (c.get() == old) c = std::move(t);  // deletes the old transform
    if (parent) parent->AttachChild(nt, index);
    nt->MarkDirty();
    if (m_activeInHierarchy) nt->ActivateInternal();
    return nt;
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    UpdateActiveInHierarchy();
}

void GameObject::UpdateActiveInHierarchy() {
    Transform* p = m_transform->parent();
    // Reads the parent's flag, so a parent must be updated before its children. A child switched
    // on under an inactive parent stays inactive here, and no callback runs until the parent is
    // activated.
    bool now = m_activeSelf && (!p || p->gameObject()->m_activeInHierarchy);
    // With no change here, nothing changes for the descendants either, so the walk stops.
    if (now == m_activeInHierarchy) return;
    m_activeInHierarchy = now;
    // Iterate by index: a callback may add components.
    for (size_t i = 0; i < m_components.size(); ++i) {
        Component* c = m_components[i].get();
        if (now)
            c->ActivateInternal();
        else
            c->DeactivateInternal(true);
        // The nested call has already brought the components and children to the newer state;
        // going on would apply the outdated one.
        if (m_activeInHierarchy != now) return;  // a callback toggled us again
    }
    // A copy, because callbacks may change the list of children during the loop.
    std::vector<Transform*> kids = m_transform->children();
    for (Transform* k : kids) k->gameObject()->UpdateActiveInHierarchy();
}

// Erasing the entry deletes the component. No lifecycle callback runs here; DestroyComponentNow
// runs them beforehand.
void GameObject::RemoveComponent(Component* c) {
    for (auto it = m_components.begin(); it != m_components.end(); ++it) {
        if (it->get() == c) {
            m_components.erase(it);
            return;
        }
    }
}

namespace {

// Visits parents before children. False means the visitor asked to stop and ends the whole walk;
// an inactive object that is left out returns true, so only its own subtree is skipped.
bool VisitActive(GameObject* go, const std::function<bool(GameObject*)>& fn, bool includeInactive) {
    if (!includeInactive && !go->activeInHierarchy()) return true;
    if (!fn(go)) return false;
    // Copy: the visitor may change the hierarchy.
    std::vector<Transform*> kids = go->transform()->children();
    for (Transform* k : kids)
        if (!VisitActive(k->gameObject(), fn, includeInactive)) return false;
    return true;
}

}  // namespace

bool ForEachGameObject(const std::function<bool(GameObject*)>& fn, bool includeInactive) {
    World& w = World::Get();
    for (Scene* s : {&w.active, &w.persistent}) {
        for (GameObject* root : s->GetRootGameObjects())
            if (!VisitActive(root, fn, includeInactive)) return false;
    }
    return true;
}

// A plain name is looked for at every depth. A name with a slash is a path and starts at a root,
// with or without the leading slash: "/A/B/C" gives first "A" and rest "B/C", and "A/B" does not
// match an A that lies below another object. Only objects active in the hierarchy are returned.
GameObject* GameObject::Find(std::string_view nameOrPath) {
    if (nameOrPath.empty()) return nullptr;
    bool rooted = nameOrPath.front() == '/';
    if (rooted) nameOrPath.remove_prefix(1);
    size_t slash = nameOrPath.find('/');
    if (slash != std::string_view::npos || rooted) {
        std::string_view first = nameOrPath.substr(0, slash);
        std::string_view rest =
            slash == std::string_view::npos ? std::string_view{} : nameOrPath.substr(slash + 1);
        World& w = World::Get();
        for (Scene* s : {&w.active, &w.persistent}) {
            for (GameObject* root : s->GetRootGameObjects()) {
                if (root->name() != first || !root->activeInHierarchy()) continue;
                if (rest.empty()) return root;
                Transform* t = root->transform()->Find(rest);
                // Several roots may share a name, so a path that fails under one is tried under
                // the next.
                if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
            }
        }
        return nullptr;
    }
    GameObject* found = nullptr;
    ForEachGameObject(
        [&](GameObject* go) {
            if (go->name() == nameOrPath) found = go;
            // Returning false on a match ends the walk, so the result is the first match in
            // hierarchy order, with the active scene before the persistent one.
            return found == nullptr;
        },
        false);
    return found;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    GameObject* found = nullptr;
    ForEachGameObject(
        [&](GameObject* go) {
            // Compares texts instead of interning the argument, so searching for an unknown tag
            // adds nothing to the table.
            if (TagText(go->m_tag) == tag) found = go;
            return found == nullptr;
        },
        false);
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    ForEachGameObject(
        [&](GameObject* go) {
            if (TagText(go->m_tag) == tag) out.push_back(go);
            return true;
        },
        false);
    return out;
}

// ---- destruction ----

namespace {

// Lists parents before their children. Destruction runs its callbacks in this order and frees in
// reverse.
void CollectSubtree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* k : go->transform()->children()) CollectSubtree(k->gameObject(), out);
}

}  // namespace

// Flags the component destroyed and runs its OnDestroy when it was awake.
void World::MarkDestroyed(Component* c) {
    // Set before OnDestroy, so that destroying the component again from its own callback returns
    // early and it can no longer be activated.
    c->m_destroyed = true;
    // A component that was never awake gets no OnDestroy.
    if (!c->isAwake()) return;
    try {
        c->OnDestroy();
    } catch (const std::exception& e) {
        Debug::LogException(c->typeName() + ".OnDestroy: " + e.what());
    }
}

void World::DestroyComponentNow(Component* c) {
    GameObject* go = c->gameObject();
    if (dynamic_cast<Transform*>(c) && go && go->transform() == c) {
        Debug::LogError("Can't destroy Transform component of '" + go->name() +
                        "'. Destroy the game object instead.");
        return;
    }
    // OnDisable has to come before OnDestroy, and both before the component is deleted.
    c->DeactivateInternal(true);
    MarkDestroyed(c);
    if (go)
        go->RemoveComponent(c);  // deletes c
    else
        delete c;
}

void DestroyImmediate(Object* obj) {
    World::DestroyImmediateImpl(obj);
}

void World::DestroyImmediateImpl(Object* obj) {
    if (!obj) return;
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        // A callback below may destroy this object again; the flag turns that call into a no-op.
        if (go->m_destroying) return;
        std::vector<GameObject*> all;
        CollectSubtree(go, all);
        // Held as handles and looked up again in each pass, so an object that a callback has
        // removed is skipped.
        std::vector<Ref<GameObject>> refs(all.begin(), all.end());
        // The whole subtree is marked before the first callback, so a callback that destroys a
        // descendant cannot free it ahead of the loop below.
        for (GameObject* g : all) g->m_destroying = true;
        // OnDisable top-down, then OnDestroy top-down.
        for (auto& r : refs)
            if (GameObject* g = r.get())
                for (size_t i = 0; i < g->m_components.size(); ++i)
                    g->m_components[i]->DeactivateInternal(true);
        for (auto& r : refs) {
            GameObject* g = r.get();
            if (!g) continue;
            for (size_t i = 0; i < g->m_components.size(); ++i) MarkDestroyed(g->m_components[i].get());
        }
        // Detach the subtree's root, then free bottom-up.
        if (GameObject* g = refs.front().get()) {
            // Only the top of the subtree hangs on something that survives: a parent's child list
            // or a scene's root list.
            Transform* t = g->m_transform;
            if (t->m_parent)
                t->m_parent->DetachChild(t);
            else if (Scene* s = g->rootScene())
                s->RemoveRoot(g);
        }
        // For A with children B and C the list is A, B, C, and the objects are freed as C, B, A.
        for (auto it = refs.rbegin(); it != refs.rend(); ++it) {
            GameObject* g = it->get();
            if (!g) continue;
            // The children collected above are freed by now, so the list is dropped before
            // anything can follow its pointers.
            g->m_transform->m_children.reset();
            g->m_transform->ChildrenChanged();
            g->m_transform->LinkParent(nullptr);
            // Components in reverse order; the transform (first) last.
            while (!g->m_components.empty()) g->m_components.pop_back();
            delete g;
        }
        return;
    }
    if (auto* c = dynamic_cast<Component*>(obj)) {
        if (c->m_destroyed) return;
        DestroyComponentNow(c);
        return;
    }
    obj->DestroyObjectImmediate();
}

void Destroy(Object* obj) {
    Destroy(obj, 0.0f);
}

void Destroy(Object* obj, float delaySeconds) {
    World::DestroyImpl(obj, delaySeconds);
}

// Queues the object for later destruction. A call without delay sets the pending flag, which makes
// further calls do nothing; a delayed call leaves it clear, so an earlier destruction can still be
// requested.
void World::DestroyImpl(Object* obj, float delaySeconds) {
    if (!obj) return;
    World& w = World::Get();
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        if (go->m_destroyPending || go->m_destroying) return;
        if (delaySeconds <= 0) go->m_destroyPending = true;
    } else if (auto* c = dynamic_cast<Component*>(obj)) {
        if (c->m_destroyPending || c->m_destroyed) return;
        if (delaySeconds <= 0) c->m_destroyPending = true;
    }
    // The id is queued instead of the pointer, as the object may be gone before its turn. A delay
    // of 2 requested at time 10 is due at 12; no delay, or a negative one, is stored as 0.
    w.pendingDestroy.push_back({obj->id(), delaySeconds > 0 ? Time::timeAsDouble() + delaySeconds : 0.0});
}

// ---- copying ----

GameObject* InstantiateGameObject(const GameObject* original, Transform* parent, bool worldPositionStays,
                                  CloneMap* outMap) {
    return World::InstantiateImpl(original, parent, worldPositionStays, outMap);
}

// Copies a hierarchy in separate passes: build, redirect references, place, wake. User callbacks
// start with OnCloned, once every copy exists. A caller that passes outMap gets the pairs of
// originals and copies in it.
GameObject* World::InstantiateImpl(const GameObject* original, Transform* parent, bool worldPositionStays,
                                   CloneMap* outMap) {
    if (!original) {
        Debug::LogError("Instantiate: the object to copy is null.");
        return nullptr;
    }
    CloneMap localMap;
    CloneMap& map = outMap ? *outMap : localMap;
    std::vector<std::pair<const Component*, Component*>> pairs;
    std::vector<GameObject*> made;
    GameObject* copy = CloneTree(original, map, pairs, made);
    copy->SetName(original->name() + "(Clone)");
    for (auto& [from, to] : pairs) {
        try {
            // Runs after the whole tree is cloned, so the map also knows objects that come later
            // in the hierarchy.
            to->OnCloned(map);
        } catch (const std::exception& e) {
            Debug::LogException(to->typeName() + ".OnCloned: " + e.what());
        }
    }
    // Placement: keep the original's world placement, or its local placement under the parent.
    World::Get().active.AddRoot(copy);
    if (parent) {
        if (worldPositionStays) {
            // The copy holds only local values and is still a root. An original at local x 1 under
            // an unrotated, unscaled parent at x 10 stands at 11, so its copy must be moved to 11
            // before SetParent is told to keep the world placement.
            copy->m_transform->SetPositionAndRotation(original->transform()->position(),
                                                      original->transform()->rotation());
        }
        copy->m_transform->SetParent(parent, worldPositionStays);
    }
    // Everything is built; now wake the copies up in hierarchy order.
    for (GameObject* g : made) {
        // Parents precede their children in made, so the parent's flag is already settled when a
        // child reads it.
        Transform* p = g->m_transform->parent();
        g->m_activeInHierarchy = false;
        bool now = g->m_activeSelf && (!p || p->gameObject()->m_activeInHierarchy);
        if (now) {
            g->m_activeInHierarchy = true;
            for (size_t i = 0; i < g->m_components.size(); ++i) g->m_components[i]->ActivateInternal();
        }
    }
    return copy;
}

// Copies one object and then, recursively, its children, without waking anything. Fills the map
// for redirecting references, pairs for the OnCloned calls and made, parents first, for the waking
// pass.
GameObject* World::CloneTree(const GameObject* src, CloneMap& map,
                             std::vector<std::pair<const Component*, Component*>>& pairs,
                             std::vector<GameObject*>& made) {
    auto* go = new GameObject(src->name());
    go->m_layer = src->m_layer;
    go->m_tag = src->m_tag;
    go->m_activeSelf = src->m_activeSelf;
    go->m_activeInHierarchy = false;  // woken up once the whole copy exists
    map.Add(src, go);
    made.push_back(go);
    for (auto& c : src->components()) {
        const ComponentType* type = c->componentType();
        if (c.get() == src->transform()) {
            Transform* t = go->transform();
            // The constructor has already made a plain Transform; only a derived type needs its
            // clone swapped in.
            if (type && type->clone && type != &ComponentTypeOf<Transform>()) {
                auto cloned = type->clone(*c);
                auto* ct = static_cast<Transform*>(cloned.release());
                t = go->ReplaceTransform(std::unique_ptr<Transform>(ct), type);
            }
            // Needed after a swap too: ReplaceTransform has overwritten the clone's placement with
            // that of the fresh transform.
            t->m_localPosition = src->transform()->m_localPosition;
            t->m_localRotation = src->transform()->m_localRotation;
            t->m_localScale = src->transform()->m_localScale;
            t->MarkDirty();
            map.Add(c.get(), t);
            pairs.push_back({c.get(), t});
            continue;
        }
        // A component left out here gets no map entry, so CloneMap leaves references to it
        // pointing at the original.
        if (!type || !type->clone) {
            Debug::LogWarning("Instantiate: component " + c->typeName() + " of '" + src->name() +
                              "' cannot be copied.");
            continue;
        }
        std::unique_ptr<Component> cc = type->clone(*c);
        Component* p = cc.get();
        // The clone has no owner yet; it is attached here without being activated, as
        // InstantiateImpl wakes it later.
        p->m_gameObject = go;
        p->SetType(type);
        go->m_components.push_back(std::move(cc));
        map.Add(c.get(), p);
        pairs.push_back({c.get(), p});
    }
    for (Transform* k : src->transform()->children()) {
        GameObject* kc = CloneTree(k->gameObject(), map, pairs, made);
        go->transform()->AttachChild(kc->transform(), -1);
    }
    return go;
}

}  // namespace engine
