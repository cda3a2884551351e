// UI rectangles: a transform with anchors, pivot, anchored position and size delta.
//
// The rectangle of an element is placed relative to its parent's rectangle: the anchors
// are fractions of the parent's rectangle, the pivot a fraction of the element's own
// rectangle, the anchored position the pivot's offset from the anchor reference point
// and the size delta the element's size beyond the distance between its anchors.
// The element's local position follows from these (x and y; z is free) and is kept in
// step both ways: moving the transform directly (a tween, a drag) moves the anchored
// position, and resizing a parent re-places its children.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/core/Transform.h"

namespace engine {

// Components that want to hear when their rectangle's size, anchors or pivot changed.
class IRectTransformListener {
public:
    virtual ~IRectTransformListener() = default;
    virtual void OnRectTransformDimensionsChange() = 0;
};

class RectTransform final : public Transform {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Property("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin)
            .Property("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax)
            .Property("pivot", &RectTransform::pivot, &RectTransform::SetPivot)
            .Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta)
            .Property("anchoredPosition", &RectTransform::anchoredPosition,
                      &RectTransform::SetAnchoredPosition)
            .Property("anchoredPosition3D", &RectTransform::anchoredPosition3D,
                      &RectTransform::SetAnchoredPosition3D)
            .Property("offsetMin", &RectTransform::offsetMin, &RectTransform::SetOffsetMin)
            .Property("offsetMax", &RectTransform::offsetMax, &RectTransform::SetOffsetMax)
            .Property("rect", &RectTransform::rect)
            .Enum("Axis", kAxisNames)
            .Enum("Edge", kEdgeNames)
            .Method("SetSizeWithCurrentAnchors",
                    [](RectTransform& rt, int axis, float size) {
                        rt.SetSizeWithCurrentAnchors(Axis(axis & 1), size);
                    })
            .Method("SetInsetAndSizeFromParentEdge",
                    [](RectTransform& rt, int edge, float inset, float size) {
                        rt.SetInsetAndSizeFromParentEdge(Edge(std::clamp(edge, 0, 3)), inset, size);
                    });
    }

    enum class Axis { Horizontal = 0, Vertical = 1 };
    static constexpr std::pair<const char*, Axis> kAxisNames[] = {
        {"Horizontal", Axis::Horizontal},
        {"Vertical", Axis::Vertical},
    };
    enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };
    static constexpr std::pair<const char*, Edge> kEdgeNames[] = {
        {"Left", Edge::Left},
        {"Right", Edge::Right},
        {"Top", Edge::Top},
        {"Bottom", Edge::Bottom},
    };

    RectTransform() = default;
    RectTransform(const RectTransform& o);
    ~RectTransform() override;

    Vector2 anchorMin() const { return m_anchorMin; }
    void SetAnchorMin(Vector2 v);
    Vector2 anchorMax() const { return m_anchorMax; }
    void SetAnchorMax(Vector2 v);
    Vector2 pivot() const { return m_pivot; }
    void SetPivot(Vector2 v);
    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(Vector2 v);
    Vector3 anchoredPosition3D() const;
    void SetAnchoredPosition3D(Vector3 v);
    Vector2 sizeDelta() const { return m_sizeDelta; }
    void SetSizeDelta(Vector2 v);
    // Lower-left corner relative to the lower-left anchor, upper-right corner relative to
    // the upper-right anchor.
    Vector2 offsetMin() const;
    void SetOffsetMin(Vector2 v);
    Vector2 offsetMax() const;
    void SetOffsetMax(Vector2 v);

    // The rectangle in the element's local space (its minimum corner at -pivot * size).
    Rect rect() const;
    Vector2 size() const { return ComputedSize(); }

    // Corners in the order lower left, upper left, upper right, lower right.
    void GetLocalCorners(Vector3 (&corners)[4]) const;
    void GetWorldCorners(Vector3 (&corners)[4]) const;

    // Sets the size along one axis keeping the anchors (changes the size delta).
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors to one edge of the parent, `inset` from it, with the given size.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // The parent's rectangle transform, or null when the parent is none or a plain transform.
    RectTransform* parentRect() const;

    // Incremented whenever any rectangle changes (caches compare against it).
    static uint64_t geometryVersion() { return s_version; }

protected:
    void OnHierarchyChanged() override;

private:
    Vector2 ComputedSize() const;
    Vector2 ReferencePoint() const;  // anchor reference point in the parent's local space
    void SyncFromTransform() const;
    void ApplyPosition();
    void GeometryChanged();        // own anchors, pivot or size changed
    void ParentGeometryChanged();  // the parent's rectangle changed
    void NotifyDimensions();

    Vector2 m_anchorMin{0.5f, 0.5f};
    Vector2 m_anchorMax{0.5f, 0.5f};
    Vector2 m_pivot{0.5f, 0.5f};
    Vector2 m_sizeDelta{100, 100};
    mutable Vector2 m_anchoredPosition{0, 0};
    // Last local x/y written or seen, and the reference point it was measured from.
    mutable Vector2 m_syncedLocal{0, 0};
    mutable Vector2 m_syncedRef{0, 0};
    mutable bool m_syncInit = false;
    Vector2 m_notifiedSize{-1, -1};
    mutable uint64_t m_cacheVersion = 0;
    mutable Vector2 m_cachedSize{0, 0};

    static inline uint64_t s_version = 1;
};

}  // namespace engine
