// Position, rotation and scale of a game object, and its place in the hierarchy.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class Space { World, Self };
inline constexpr std::pair<const char*, Space> kSpaceNames[] = {
    {"World", Space::World},
    {"Self", Space::Self},
};

class Transform : public Component {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
            .Property("localRotation", &Transform::localRotation, &Transform::SetLocalRotation)
            .Property("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles)
            .Property("localScale", &Transform::localScale, &Transform::SetLocalScale)
            .Property("lossyScale", &Transform::lossyScale)
            .Property("right", &Transform::right)
            .Property("up", &Transform::up)
            .Property("forward", &Transform::forward)
            .Property("root", &Transform::root)
            .Property("childCount", &Transform::childCount)
            .Method("SetParent", [](Transform& t, Transform* p,
                                    std::optional<bool> stays) { t.SetParent(p, stays.value_or(true)); })
            .Method("Find", [](Transform& t, const std::string& path) { return t.Find(path); })
            .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
            .Method("SetSiblingIndex", &Transform::SetSiblingIndex)
            .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
            .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
            .Method("IsChildOf", [](Transform& t, Transform* p) { return t.IsChildOf(p); })
            .Method("DetachChildren", &Transform::DetachChildren)
            .Method("TransformPoint", &Transform::TransformPoint)
            .Method("InverseTransformPoint", &Transform::InverseTransformPoint)
            .Method("TransformDirection", &Transform::TransformDirection)
            .Method("InverseTransformDirection", &Transform::InverseTransformDirection)
            .Method("TransformVector", &Transform::TransformVector)
            .Method("InverseTransformVector", &Transform::InverseTransformVector)
            .Method("Translate", [](Transform& t, Vector3 d,
                                    std::optional<Space> s) { t.Translate(d, s.value_or(Space::Self)); })
            .Method("Rotate", [](Transform& t, Vector3 e,
                                 std::optional<Space> s) { t.Rotate(e, s.value_or(Space::Self)); })
            .Method("SetPositionAndRotation", &Transform::SetPositionAndRotation)
            .Method("SetLocalPositionAndRotation", &Transform::SetLocalPositionAndRotation);
    }

    Transform() = default;
    Transform(const Transform& o);  // copies the placement only, not the hierarchy
    ~Transform() override;

    // Local placement.
    Vector3 localPosition() const { return m_localPosition; }
    void SetLocalPosition(Vector3 p) {
        m_localPosition = p;
        Moved();
    }
    Quaternion localRotation() const { return m_localRotation; }
    void SetLocalRotation(Quaternion q);
    Vector3 localEulerAngles() const { return math::ToEuler(m_localRotation); }
    void SetLocalEulerAngles(Vector3 deg) { SetLocalRotation(math::Euler(deg)); }
    Vector3 localScale() const { return m_localScale; }
    void SetLocalScale(Vector3 s) {
        m_localScale = s;
        Moved();
    }
    void SetLocalPositionAndRotation(Vector3 p, Quaternion q);
    // SetLocalPosition for a pass that moves many transforms: the pass raises the change
    // version once (RaiseChangeVersion) after its writes, before other code runs.
    void SetLocalPositionInPass(Vector3 p) {
        m_localPosition = p;
        if (!m_transformDirty) Touched();
        m_transformDirty = true;
        if (m_transformHasChildren) MarkChildrenDirty();
    }
    // Sets those of the local position, rotation and scale that are given (null: kept as
    // they are) in one write: the transform and its descendants are marked dirty once.
    // `q` must be of unit length and is stored as given (SetLocalRotation normalizes): the
    // write is for rotations made unit already, such as from Euler angles in closed form.
    void SetLocalPositionRotationScale(const Vector3* p, const Quaternion* q, const Vector3* s);

    // World placement.
    Vector3 position() const;
    void SetPosition(Vector3 p);
    Quaternion rotation() const;
    void SetRotation(Quaternion q);
    Vector3 eulerAngles() const { return math::ToEuler(rotation()); }
    void SetEulerAngles(Vector3 deg) { SetRotation(math::Euler(deg)); }
    Vector3 lossyScale() const;
    void SetPositionAndRotation(Vector3 p, Quaternion q);

    Vector3 right() const { return rotation() * Vector3(1, 0, 0); }
    Vector3 up() const { return rotation() * Vector3(0, 1, 0); }
    Vector3 forward() const { return rotation() * Vector3(0, 0, 1); }

    const Matrix4x4& localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
    Matrix4x4 localMatrix() const;

    Vector3 TransformPoint(Vector3 p) const { return Vector3(localToWorldMatrix() * Vector4(p, 1)); }
    Vector3 InverseTransformPoint(Vector3 p) const { return Vector3(worldToLocalMatrix() * Vector4(p, 1)); }
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return glm::inverse(rotation()) * d; }
    Vector3 TransformVector(Vector3 v) const { return Vector3(localToWorldMatrix() * Vector4(v, 0)); }
    Vector3 InverseTransformVector(Vector3 v) const { return Vector3(worldToLocalMatrix() * Vector4(v, 0)); }

    void Translate(Vector3 d, Space space = Space::Self);
    void Rotate(Vector3 eulerDeg, Space space = Space::Self);
    void LookAt(Vector3 worldPoint, Vector3 worldUp = Vector3(0, 1, 0));

    // Hierarchy.
    Transform* parent() const { return m_parent; }
    bool hasParent() const { return m_transformHasParent; }
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const;
    int childCount() const { return m_children ? int(m_children->size()) : 0; }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return m_children ? *m_children : kNoChildren; }
    // Direct child by name, or a descendant by "a/b/c" path.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    bool IsChildOf(const Transform* parent) const;
    void DetachChildren();

    // Raised (incremented) whenever any transform's placement or parent changes; lets
    // systems that mirror transforms (physics) skip their sync when nothing moved.
    static uint64_t changeVersion() { return s_changeVersion; }
    // Raised whenever a transform's parent, its place among its siblings or a scene's roots
    // change: lists kept in hierarchy order are rebuilt only then.
    static uint64_t hierarchyVersion() { return s_hierarchyVersion; }
    // Raised whenever this transform's world placement may have changed since its world
    // matrix was last read (it or an ancestor moved, or it was re-parented): a cache of
    // something placed by it, made after reading the matrix, compares versions.
    uint32_t version() const { return m_localToWorld ? m_localToWorld->version : 0; }
    static void RaiseChangeVersion() { ++s_changeVersion; }

protected:
    // Hook for subclasses (rectangles) when the hierarchy changes.
    virtual void OnHierarchyChanged() {}
    void MarkDirty();

private:
    friend class GameObject;
    friend class Scene;
    friend struct World;
    void AttachChild(Transform* child, int index);
    void DetachChild(Transform* child);
    void NotifyParentChanged();
    void MoveChildrenTo(Transform* other);
    // The placement changed: this and its descendants are dirty.
    void Moved() {
        ++s_changeVersion;
        if (!m_transformDirty) Touched();
        m_transformDirty = true;
        if (m_transformHasChildren) MarkChildrenDirty();
    }
    void MarkChildrenDirty();
    // A clean transform turns dirty: the version is raised (it lives with the world matrix,
    // which a clean transform has).
    void Touched() {
        if (m_localToWorld) ++m_localToWorld->version;
    }

    std::vector<Transform*>& Children();  // made on the first child
    void LinkParent(Transform* p) {
        m_parent = p;
        m_transformHasParent = p != nullptr;
    }
    void ChildrenChanged() { m_transformHasChildren = m_children && !m_children->empty(); }

    // What a placement write touches first, side by side (the dirty mark is in Component).
    Vector3 m_localPosition{0, 0, 0};
    Vector3 m_localScale{1, 1, 1};
    Transform* m_parent = nullptr;
    // Most transforms are leaves: the list is made for the first child, and kept.
    std::unique_ptr<std::vector<Transform*>> m_children;
    Quaternion m_localRotation{1, 0, 0, 0};
    // Allocated on the first read: most transforms never have their world matrix read.
    struct WorldMatrix {
        Matrix4x4 matrix;
        uint32_t version = 0;
    };
    mutable std::unique_ptr<WorldMatrix> m_localToWorld;
    static inline uint64_t s_changeVersion = 0;
    static inline uint64_t s_hierarchyVersion = 0;
    static inline const std::vector<Transform*> kNoChildren;
};

}  // namespace engine
