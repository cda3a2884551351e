/*
 * Keeps a tree of placements whose world matrices are computed lazily. Writes to local values mark
 * the transform and its descendants dirty and raise the counters that caches compare; a later read
 * of the world matrix recomputes it through the parents and clears the mark. World-space setters
 * convert to local values through the parent, then use the same local writes. SetParent saves the
 * world placement if asked, relinks the tree, restores the placement, and only then notifies
 * components and updates the active state.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

Transform::Transform(const Transform& o)
    : Component(o),
      m_localPosition(o.m_localPosition),
      m_localScale(o.m_localScale),
      m_localRotation(o.m_localRotation) {}

Transform::~Transform() = default;

std::vector<Transform*>& Transform::Children() {
    if (!m_children) m_children = std::make_unique<std::vector<Transform*>>();
    return *m_children;
}

void Transform::MarkDirty() {
    // Raised even when the early return follows, since the local values may have changed although
    // the dirty mark did not.
    ++s_changeVersion;
    if (m_transformDirty) return;  // invariant: a dirty transform's descendants are dirty too
    m_transformDirty = true;
    Touched();
    if (m_children)
        for (Transform* c : *m_children) c->MarkDirty();
}

// Needs an existing child list; callers test m_transformHasChildren first.
void Transform::MarkChildrenDirty() {
    for (Transform* c : *m_children) c->MarkDirty();
}

void Transform::SetLocalRotation(Quaternion q) {
    m_localRotation = glm::normalize(q);
    // Clearing the mark gets past MarkDirty's early return, so an existing matrix's version rises
    // again even if this transform was already dirty.
    m_transformDirty = false;
    MarkDirty();
}
void Transform::SetLocalPositionAndRotation(Vector3 p, Quaternion q) {
    m_localPosition = p;
    m_localRotation = glm::normalize(q);
    m_transformDirty = false;
    MarkDirty();
}

void Transform::SetLocalPositionRotationScale(const Vector3* p, const Quaternion* q, const Vector3* s) {
    if (p) m_localPosition = *p;
    if (q) m_localRotation = *q;
    if (s) m_localScale = *s;
    m_transformDirty = false;
    MarkDirty();
}

Matrix4x4 Transform::localMatrix() const {
    // Builds translation * rotation * scale, so a point is scaled first: with no rotation, scale 2
    // and position (5,0,0) take (1,0,0) to (7,0,0).
    Matrix4x4 m = glm::translate(Matrix4x4(1.0f), m_localPosition);
    m *= glm::mat4_cast(m_localRotation);
    m = glm::scale(m, m_localScale);
    return m;
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    if (m_transformDirty || !m_localToWorld) {
        // Reading the parent's matrix first cleans the whole chain above, which keeps the rule
        // that a clean transform has no dirty ancestor.
        Matrix4x4 m = m_parent ? m_parent->localToWorldMatrix() * localMatrix() : localMatrix();
        // Rewritten in place so that the version counter stored beside the matrix is not reset.
        if (m_localToWorld)
            m_localToWorld->matrix = m;
        else
            m_localToWorld = std::make_unique<WorldMatrix>(WorldMatrix{m});
        m_transformDirty = false;
    }
    return m_localToWorld->matrix;
}

Vector3 Transform::position() const {
    if (!m_parent) return m_localPosition;
    return Vector3(localToWorldMatrix()[3]);
}

void Transform::SetPosition(Vector3 p) {
    if (!m_parent)
        SetLocalPosition(p);
    else
        SetLocalPosition(m_parent->InverseTransformPoint(p));
}

Quaternion Transform::rotation() const {
    // Multiplies the local rotations up to the root (root * ... * parent * own) instead of
    // extracting one from the matrix, where scale is mixed in.
    Quaternion q = m_localRotation;
    for (Transform* t = m_parent; t; t = t->m_parent) q = t->m_localRotation * q;
    return q;
}

void Transform::SetRotation(Quaternion q) {
    if (!m_parent)
        SetLocalRotation(q);
    else
        SetLocalRotation(glm::inverse(m_parent->rotation()) * q);
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    if (!m_parent) {
        SetLocalPositionAndRotation(p, q);
    } else {
        SetLocalPositionAndRotation(m_parent->InverseTransformPoint(p),
                                    glm::inverse(m_parent->rotation()) * q);
    }
}

Vector3 Transform::lossyScale() const {
    Vector3 s = m_localScale;
    for (Transform* t = m_parent; t; t = t->m_parent) s *= t->m_localScale;
    return s;
}

void Transform::Translate(Vector3 d, Space space) {
    // Self turns the offset by the world rotation but does not scale it: under a scale of 2,
    // (1,0,0) still moves one world unit.
    if (space == Space::Self)
        SetPosition(position() + TransformDirection(d));
    else
        SetPosition(position() + d);
}

void Transform::Rotate(Vector3 eulerDeg, Space space) {
    Quaternion r = math::Euler(eulerDeg);
    if (space == Space::Self)
        SetLocalRotation(m_localRotation * r);
    else
        SetRotation(r * rotation());
}

void Transform::LookAt(Vector3 worldPoint, Vector3 worldUp) {
    SetRotation(math::LookRotation(worldPoint - position(), worldUp));
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return (*m_children)[size_t(index)];
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        if (part == "..")
            next = cur->m_parent;
        else if (part.empty() || part == ".")
            next = cur;
        else
            for (Transform* c : cur->children())
                if (c->gameObject()->name() == part) {
                    next = c;
                    break;
                }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    // A path that ends where it began, such as an empty one, "." or "a/..", gives null.
    return cur == this ? nullptr : const_cast<Transform*>(cur);
}

int Transform::GetSiblingIndex() const {
    if (!m_parent) {
        GameObject* go = gameObject();
        Scene* s = go ? go->rootScene() : nullptr;
        if (!s) return 0;
        int i = 0;
        for (GameObject* r : s->m_roots) {
            if (r == go) return i;
            // Empty slots are not counted: for roots A, null, B the index of B is 1.
            if (r) ++i;
        }
        return 0;
    }
    auto& v = m_parent->Children();
    return int(std::find(v.begin(), v.end(), this) - v.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!m_parent) return;
    auto& v = m_parent->Children();
    auto it = std::find(v.begin(), v.end(), this);
    if (it == v.end()) return;
    v.erase(it);
    // Clamped after the removal, so the index is the final place: moving A to 5 in A, B, C leaves
    // two, clamps to 2 and gives B, C, A.
    index = std::clamp(index, 0, int(v.size()));
    v.insert(v.begin() + index, this);
    ++s_hierarchyVersion;
    m_parent->OnHierarchyChanged();
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(1 << 30);
}
void Transform::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

// A transform counts as a child of itself, which lets SetParent reject itself as the new parent
// with the same test.
bool Transform::IsChildOf(const Transform* parent) const {
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == parent) return true;
    return false;
}

void Transform::DetachChildren() {
    // Walks a copy, as each SetParent erases from the child list.
    for (Transform* c : std::vector<Transform*>(children())) c->SetParent(nullptr, true);
}

void Transform::AttachChild(Transform* child, int index) {
    ++s_hierarchyVersion;
    child->LinkParent(this);
    auto& v = Children();
    if (index < 0 || index > int(v.size()))
        v.push_back(child);
    else
        v.insert(v.begin() + index, child);
    ChildrenChanged();
}

void Transform::DetachChild(Transform* child) {
    ++s_hierarchyVersion;
    if (m_children) {
        auto it = std::find(m_children->begin(), m_children->end(), child);
        if (it != m_children->end()) m_children->erase(it);
    }
    ChildrenChanged();
    child->LinkParent(nullptr);
}

void Transform::MoveChildrenTo(Transform* other) {
    ++s_hierarchyVersion;  // the object's transform is replaced
    // Relinked before the list is moved, because the move leaves this transform without one; any
    // list `other` had is replaced.
    for (Transform* c : children()) c->LinkParent(other);
    other->m_children = std::move(m_children);
    other->ChildrenChanged();
    ChildrenChanged();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_parent) return;
    GameObject* go = gameObject();
    if (parent && parent->IsChildOf(this)) {
        Debug::LogError("SetParent: '" + go->name() + "' cannot become a child of its own descendant.");
        return;
    }
    Vector3 wp;
    Quaternion wr;
    Vector3 ws;
    // Must be read before the unlinking, while the old ancestors still count.
    if (worldPositionStays) {
        wp = position();
        wr = rotation();
        ws = lossyScale();
    }
    if (m_parent) {
        m_parent->DetachChild(this);
    } else if (Scene* s = go->rootScene()) {
        s->RemoveRoot(go);
    }
    if (parent) {
        parent->AttachChild(this, -1);
    } else {
        World::Get().active.AddRoot(go);
    }
    m_transformDirty = false;
    MarkDirty();
    if (worldPositionStays) {
        if (parent) {
            m_localPosition = parent->InverseTransformPoint(wp);
            m_localRotation = glm::normalize(glm::inverse(parent->rotation()) * wr);
            Vector3 ps = parent->lossyScale();
            // World scale divided by the parent's, per axis: 2 under a parent of 4 gives 0.5. An
            // axis the parent flattens to 0 cannot be restored and gets 0.
            m_localScale = Vector3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0,
                                   ps.z != 0 ? ws.z / ps.z : 0);
        } else {
            m_localPosition = wp;
            m_localRotation = wr;
            m_localScale = ws;
        }
        m_transformDirty = false;
        MarkDirty();
    }
    // Hooks run once links and placement are set, before the active state is updated.
    NotifyParentChanged();
    go->UpdateActiveInHierarchy();
}

void Transform::NotifyParentChanged() {
    GameObject* go = gameObject();
    // The size is read again on each step, so components that a hook appends are visited too.
    for (size_t i = 0; i < go->m_components.size(); ++i) go->m_components[i]->OnTransformParentChanged();
    OnHierarchyChanged();
    for (Transform* c : std::vector<Transform*>(children())) c->NotifyParentChanged();
}

}  // namespace engine
