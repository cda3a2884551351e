// Scroll views: a content rectangle moved inside a viewport by dragging and the mouse
// wheel, horizontally and/or vertically, with inertia after a drag and elastic or clamped
// edges. The normalised position runs from 0 (left / bottom) to 1 (right / top).
// The drag and scroll handlers are virtual so that derived views can route events.
#pragma once

#include <utility>

#include "engine/ui/EventInterfaces.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/UIEvent.h"

namespace engine {

// Holds what one scroll view must remember between events: where a drag began, the current
// velocity, and the bounds of view and content, both current and previous. Pointer handlers and
// LateUpdate work on this shared state, while the public setters change single parts of it. The
// setters for one axis lead to a virtual function taking a value and an axis, and content
// placement has a virtual function of its own, so a derived view can step in at either point.
class ScrollRect : public UIBehaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        // The handlers are bound through lambdas that make ordinary virtual calls, so a script
        // calling OnDrag on a derived view reaches that view's override.
        m.Property("content", &ScrollRect::content, &ScrollRect::SetContent)
            .Property("viewport", &ScrollRect::viewport, &ScrollRect::SetViewport)
            .Field("horizontal", &ScrollRect::horizontal)
            .Field("vertical", &ScrollRect::vertical)
            .Field("inertia", &ScrollRect::inertia)
            .Field("elasticity", &ScrollRect::elasticity)
            .Field("decelerationRate", &ScrollRect::decelerationRate)
            .Field("scrollSensitivity", &ScrollRect::scrollSensitivity)
            .Field("movementType", &ScrollRect::movementType)
            .Method("StopMovement", &ScrollRect::StopMovement)
            .Method("OnBeginDrag", [](ScrollRect& s, PointerEventData& e) { s.OnBeginDrag(e); })
            .Method("OnDrag", [](ScrollRect& s, PointerEventData& e) { s.OnDrag(e); })
            .Method("OnEndDrag", [](ScrollRect& s, PointerEventData& e) { s.OnEndDrag(e); })
            .Method("OnScroll", [](ScrollRect& s, PointerEventData& e) { s.OnScroll(e); })
            .Enum("MovementType", kMovementTypeNames);
    }

    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };
    static constexpr std::pair<const char*, MovementType> kMovementTypeNames[] = {
        {"Unrestricted", MovementType::Unrestricted},
        {"Elastic", MovementType::Elastic},
        {"Clamped", MovementType::Clamped},
    };
    using ScrollRectEvent = UIEvent<Vector2>;

    ScrollRect() = default;
    // Written by hand, so a member added to the class must be dealt with there as well; otherwise
    // a copy starts with that member's default value.
    ScrollRect(const ScrollRect& o);

    RectTransform* content() const { return m_content.get(); }
    // Replaces the reference and nothing else. Velocity, drag state and stored bounds still
    // describe the previous content until they are updated.
    void SetContent(RectTransform* c) { m_content = Ref<RectTransform>(c); }
    // The visible area; the scroll view's own rectangle when none is set.
    RectTransform* viewport() const { return m_viewport.get(); }
    void SetViewport(RectTransform* v) { m_viewport = Ref<RectTransform>(v); }
    // Use this for the visible area, since viewport() returns just the stored reference, which is
    // null when none was set.
    RectTransform* viewRect() const;

    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 1;

    Vector2 velocity() const { return m_velocity; }
    void SetVelocity(Vector2 v) { m_velocity = v; }
    ScrollRectEvent& onValueChanged() { return m_onValueChanged; }

    // Not const, unlike velocity(), which leaves it free to refresh the stored bounds before
    // reading them.
    Vector2 normalizedPosition();
    void SetNormalizedPosition(Vector2 v);
    float horizontalNormalizedPosition();
    // Calls the protected overload with axis 0, and the vertical setter does so with axis 1. As
    // that overload is virtual, overriding it catches both.
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
    float verticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }
    // Clears the velocity only; a drag in progress goes on and the content stays where it is.
    void StopMovement() { m_velocity = Vector2(0, 0); }

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;

    // Replaces the inherited handler with an empty one, so a resize of this rectangle starts no
    // work here.
    void OnRectTransformDimensionsChange() override {}

protected:
    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCloned(const CloneMap& map) override;
    virtual void SetContentAnchoredPosition(Vector2 position);
    // Shares its name with the public Vector2 version. A derived class that overrides only this
    // one hides the other in its own scope unless a using declaration brings it back.
    virtual void SetNormalizedPosition(float value, int axis);

private:
    // A box given by two corners. With min (0, -300) and max (200, 100), the size is (200, 400)
    // and the center (100, -100).
    struct Bounds {
        Vector2 min{0, 0}, max{0, 0};
        Vector2 size() const { return max - min; }
        Vector2 center() const { return (min + max) * 0.5f; }
        // Compares the floats exactly, without tolerance, so even the slightest shift makes two
        // bounds differ.
        bool operator==(const Bounds&) const = default;
    };
    void UpdateBounds();
    Bounds GetBounds() const;
    // Static, so it sees only its arguments: the view and pivot are inputs, while the content size
    // and position are changed in place.
    static void AdjustBounds(const Bounds& view, Vector2 pivot, Vector2& contentSize, Vector2& contentPos);
    Vector2 CalculateOffset(Vector2 delta) const;
    static float RubberDelta(float overStretching, float viewSize);
    void UpdatePrevData();

    Ref<RectTransform> m_content, m_viewport;
    ScrollRectEvent m_onValueChanged;
    Vector2 m_pointerStartLocalCursor{0, 0};
    Vector2 m_contentStartPosition{0, 0};
    Bounds m_viewBounds, m_contentBounds, m_prevViewBounds, m_prevContentBounds;
    Vector2 m_velocity{0, 0};
    Vector2 m_prevPosition{0, 0};
    bool m_dragging = false;
    bool m_scrolling = false;
    // Starts false because the previous bounds and position hold plain zeros at first, which must
    // not be taken for an earlier state.
    bool m_hasPrev = false;
};

// Unity-style critically damped spring towards `target`.
float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                 float deltaTime);

}  // namespace engine
