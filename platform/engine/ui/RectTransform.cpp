/*
 * Keeps anchors, pivot, size delta and anchored position in step with the Transform's local
 * position, which other code may move directly. Setters first take in such a move, then change
 * their field, then place the rectangle again. GeometryChanged raises the shared s_version, which
 * outdates every cached size, and then walks down through the child rectangles.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Layout.h"

namespace engine {

namespace ui_detail {
bool UIComponentsRegistered();  // UIComponents.cpp
}
// Linking rectangles links the object-template registration of every UI component.
[[maybe_unused]] static const bool s_uiComponentsRegistered = ui_detail::UIComponentsRegistered();

// Calls o.anchoredPosition() instead of reading the field, so a direct move of o is taken in
// first. The size cache and last notified size are not copied.
RectTransform::RectTransform(const RectTransform& o)
    : Transform(o),
      m_anchorMin(o.m_anchorMin),
      m_anchorMax(o.m_anchorMax),
      m_pivot(o.m_pivot),
      m_sizeDelta(o.m_sizeDelta),
      m_anchoredPosition(o.anchoredPosition()),
      m_syncedLocal(o.m_syncedLocal),
      m_syncedRef(o.m_syncedRef),
      m_syncInit(o.m_syncInit) {}

RectTransform::~RectTransform() = default;

RectTransform* RectTransform::parentRect() const {
    return ComponentCast<RectTransform>(parent());
}

// Size is the size delta plus the parent's size times the anchor span: parent width 200, anchors
// 0.25 to 0.75 and delta 10 give 110. The result holds until s_version changes.
Vector2 RectTransform::ComputedSize() const {
    if (m_cacheVersion == s_version) return m_cachedSize;
    Vector2 s = m_sizeDelta;
    if (RectTransform* p = parentRect()) s += p->ComputedSize() * (m_anchorMax - m_anchorMin);
    m_cachedSize = s;
    m_cacheVersion = s_version;
    return s;
}

// The point in the parent's local space from which the anchored position is measured. With parent
// width 200, parent pivot 0.5, anchors 0.25 to 0.75 and own pivot 0, x is -100 + 200 * 0.25 = -50.
Vector2 RectTransform::ReferencePoint() const {
    RectTransform* p = parentRect();
    if (!p) return {0, 0};
    Vector2 ps = p->ComputedSize();
    Vector2 pmin = -p->m_pivot * ps;
    Vector2 a = m_anchorMin + (m_anchorMax - m_anchorMin) * m_pivot;
    return pmin + ps * a;
}

void RectTransform::SyncFromTransform() const {
    Vector3 lp = localPosition();
    Vector2 xy(lp.x, lp.y);
    if (!m_syncInit) {
        m_syncedRef = ReferencePoint();
        m_anchoredPosition = xy - m_syncedRef;
        m_syncedLocal = xy;
        m_syncInit = true;
    } else if (xy != m_syncedLocal) {
        // The local position was changed from outside since the last sync. It is measured against
        // the stored reference, the one in force when the position was last placed.
        m_anchoredPosition = xy - m_syncedRef;
        m_syncedLocal = xy;
    }
}

void RectTransform::ApplyPosition() {
    SyncFromTransform();
    Vector2 ref = ReferencePoint();
    Vector2 xy = ref + m_anchoredPosition;
    Vector3 lp = localPosition();
    // Both synced values are stored before SetLocalPosition, so a sync triggered inside that call
    // does not mistake this move for an outside one.
    m_syncedRef = ref;
    m_syncedLocal = xy;
    if (lp.x != xy.x || lp.y != xy.y) SetLocalPosition(Vector3(xy, lp.z));
}

Vector2 RectTransform::anchoredPosition() const {
    SyncFromTransform();
    return m_anchoredPosition;
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
    SyncFromTransform();
    m_anchoredPosition = v;
    ApplyPosition();
}

Vector3 RectTransform::anchoredPosition3D() const {
    return Vector3(anchoredPosition(), localPosition().z);
}

void RectTransform::SetAnchoredPosition3D(Vector3 v) {
    SyncFromTransform();
    m_anchoredPosition = Vector2(v);
    Vector3 lp = localPosition();
    // Only z changes here. Leaving x and y alone keeps the sync in ApplyPosition from overwriting
    // the anchored position just set.
    if (lp.z != v.z) SetLocalPosition(Vector3(lp.x, lp.y, v.z));
    ApplyPosition();
}

void RectTransform::SetAnchorMin(Vector2 v) {
    if (v == m_anchorMin) return;
    // Must precede the anchor change: a first sync computes the reference point from the current
    // anchors, and new ones would shift the anchored position. The other setters keep the same
    // order.
    SyncFromTransform();
    m_anchorMin = v;
    GeometryChanged();
}
void RectTransform::SetAnchorMax(Vector2 v) {
    if (v == m_anchorMax) return;
    SyncFromTransform();
    m_anchorMax = v;
    GeometryChanged();
}
void RectTransform::SetPivot(Vector2 v) {
    if (v == m_pivot) return;
    SyncFromTransform();
    m_pivot = v;
    GeometryChanged();
}
void RectTransform::SetSizeDelta(Vector2 v) {
    if (v == m_sizeDelta) return;
    SyncFromTransform();
    m_sizeDelta = v;
    GeometryChanged();
}

// With anchored position 5, size delta 20 and pivot 0.5, offsetMin is -5 and offsetMax is 15.
Vector2 RectTransform::offsetMin() const {
    return anchoredPosition() - m_sizeDelta * m_pivot;
}
Vector2 RectTransform::offsetMax() const {
    return anchoredPosition() + m_sizeDelta * (Vector2(1, 1) - m_pivot);
}

void RectTransform::SetOffsetMin(Vector2 v) {
    Vector2 offset = v - offsetMin();
    SyncFromTransform();
    m_sizeDelta -= offset;
    // Moves the lower-left corner while the opposite one stays. From offsets -5 and 15 at pivot
    // 0.5, setting 0 makes the delta 15 and the position 7.5, so offsetMax is still 15.
    m_anchoredPosition += offset * (Vector2(1, 1) - m_pivot);
    GeometryChanged();
}

void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 offset = v - offsetMax();
    SyncFromTransform();
    m_sizeDelta += offset;
    m_anchoredPosition += offset * m_pivot;
    GeometryChanged();
}

Rect RectTransform::rect() const {
    Vector2 s = ComputedSize();
    Vector2 mn = -m_pivot * s;
    // The origin is the pivot: width 100 with pivot 0.5 starts at x = -50.
    return Rect(mn.x, mn.y, s.x, s.y);
}

void RectTransform::GetLocalCorners(Vector3 (&c)[4]) const {
    Rect r = rect();
    c[0] = Vector3(r.xMin(), r.yMin(), 0);
    c[1] = Vector3(r.xMin(), r.yMax(), 0);
    c[2] = Vector3(r.xMax(), r.yMax(), 0);
    c[3] = Vector3(r.xMax(), r.yMin(), 0);
}

void RectTransform::GetWorldCorners(Vector3 (&c)[4]) const {
    GetLocalCorners(c);
    const Matrix4x4& m = localToWorldMatrix();
    // The fourth component of 1 makes the matrix's translation apply.
    for (Vector3& p : c) p = Vector3(m * Vector4(p, 1));
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int i = int(axis);
    RectTransform* p = parentRect();
    float parentSize = p ? p->ComputedSize()[i] : 0.0f;
    Vector2 sd = m_sizeDelta;
    // Solves ComputedSize for the delta: size 150 in a parent of 200 with anchors 0 to 1 gives
    // -50.
    sd[i] = size - parentSize * (m_anchorMax[i] - m_anchorMin[i]);
    SetSizeDelta(sd);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    bool end = edge == Edge::Top || edge == Edge::Right;
    float a = end ? 1.0f : 0.0f;
    SyncFromTransform();
    m_anchorMin[axis] = a;
    m_anchorMax[axis] = a;
    m_sizeDelta[axis] = size;
    // Both anchors now lie on the chosen edge, so the delta is the size itself. Inset 10, size 50
    // and pivot 0.5 give 35 from the left edge and -35 from the right.
    m_anchoredPosition[axis] = end ? -inset - size * (1 - m_pivot[axis]) : inset + size * m_pivot[axis];
    GeometryChanged();
}

void RectTransform::NotifyDimensions() {
    Vector2 s = ComputedSize();
    if (s == m_notifiedSize) return;
    m_notifiedSize = s;
    GameObject* go = gameObject();
    if (!go) return;
    const auto& comps = go->components();
    for (size_t i = 0; i < comps.size(); ++i)
        if (auto* l = dynamic_cast<IRectTransformListener*>(comps[i].get()))
            l->OnRectTransformDimensionsChange();
}

void RectTransform::GeometryChanged() {
    // Raised before anything is placed, since the reference points depend on the cached sizes.
    ++s_version;
    ApplyPosition();
    m_notifiedSize = Vector2(-1, -1);  // anchors or pivot may move the drawn rectangle too
    NotifyDimensions();
    for (Transform* c : children())
        if (auto* rc = ComponentCast<RectTransform>(c)) rc->ParentGeometryChanged();
}

// Does not raise s_version, as the change that started the walk already did. It also keeps
// m_notifiedSize, so a child that moves without changing size sends no notification.
void RectTransform::ParentGeometryChanged() {
    ApplyPosition();
    NotifyDimensions();
    for (Transform* c : children())
        if (auto* rc = ComponentCast<RectTransform>(c)) rc->ParentGeometryChanged();
}

void RectTransform::OnHierarchyChanged() {
    ++s_version;
    // A re-parent that kept the local position keeps the anchored position (the element is
    // re-placed in its new parent); one that kept the world placement moved the local
    // position, which then becomes the truth relative to the new parent.
    Vector3 lp = localPosition();
    Vector2 xy(lp.x, lp.y);
    if (m_syncInit && xy != m_syncedLocal) {
        // Unlike SyncFromTransform, this measures against the new parent's reference. It has to
        // run before ApplyPosition, whose own sync would use the old one.
        m_syncedRef = ReferencePoint();
        m_anchoredPosition = xy - m_syncedRef;
        m_syncedLocal = xy;
    }
    ApplyPosition();
    NotifyDimensions();
    for (Transform* c : children())
        if (auto* rc = ComponentCast<RectTransform>(c)) rc->ParentGeometryChanged();
    LayoutRebuilder::MarkLayoutForRebuild(this);
}

}  // namespace engine
