/*
 * Moves a content rectangle within a view in response to drags, the wheel and set positions, and
 * reports changes to listeners. UpdateBounds measures view and content in the view's local space,
 * and CalculateOffset uses those stored boxes to find how far content has left an edge, so the
 * boxes must be refreshed first. The pointer handlers move the content at once, while LateUpdate
 * applies spring and inertia, derives the drag velocity and raises the change event. Change
 * detection compares against the snapshot made by UpdatePrevData.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

// Advances one step and returns the new value. The velocity is read and rewritten through vel, so
// the caller must keep it and hand it back on the next step.
float SmoothDamp(float current, float target, float& vel, float smoothTime, float maxSpeed, float dt) {
    // The lower bound keeps omega finite for a smooth time of zero.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    // A polynomial approximation of exp(-x).
    float ex = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    float maxChange = maxSpeed * smoothTime;
    // Limits the distance acted on, which caps the speed; an infinite maxSpeed leaves it
    // unchanged.
    change = std::clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (vel + omega * change) * dt;
    vel = (vel - omega * temp) * ex;
    float output = target + (change + temp) * ex;
    // The step has passed the real target, so it lands exactly on it and the velocity becomes
    // zero, which prevents oscillation.
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        output = originalTo;
        vel = dt > 0 ? (output - originalTo) / dt : 0.0f;
    }
    return output;
}

// Copies settings and references only. Velocity, drag state, snapshots and onValueChanged
// listeners start out fresh in the copy.
ScrollRect::ScrollRect(const ScrollRect& o)
    : UIBehaviour(o),
      horizontal(o.horizontal),
      vertical(o.vertical),
      movementType(o.movementType),
      elasticity(o.elasticity),
      inertia(o.inertia),
      decelerationRate(o.decelerationRate),
      scrollSensitivity(o.scrollSensitivity),
      m_content(o.m_content),
      m_viewport(o.m_viewport) {}

// The copy constructor took over the source's references as they were; here the map can redirect
// them.
void ScrollRect::OnCloned(const CloneMap& map) {
    map.Remap(m_content);
    map.Remap(m_viewport);
}

RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = m_viewport.get()) return v;
    return rectTransform();
}

void ScrollRect::OnEnable() {
    // Makes the next LateUpdate take a snapshot without raising onValueChanged.
    m_hasPrev = false;
}

void ScrollRect::OnDisable() {
    // Ends the drag as well: OnDrag does nothing until another OnBeginDrag.
    m_dragging = false;
    m_scrolling = false;
    m_velocity = Vector2(0, 0);
}

ScrollRect::Bounds ScrollRect::GetBounds() const {
    RectTransform* c = m_content.get();
    RectTransform* v = viewRect();
    if (!c || !v) return {};
    Vector3 corners[4];
    c->GetWorldCorners(corners);
    Matrix4x4 toLocal = v->worldToLocalMatrix();
    Vector2 mn(std::numeric_limits<float>::max()), mx(-std::numeric_limits<float>::max());
    // Taking the extremes of all four corners gives an axis-aligned box in view space even when
    // the content is rotated relative to the view.
    for (Vector3& p : corners) {
        Vector3 l(toLocal * Vector4(p, 1));
        mn = glm::min(mn, Vector2(l));
        mx = glm::max(mx, Vector2(l));
    }
    return {mn, mx};
}

// Widens content smaller than the view to the view's size, with the pivot deciding which side
// receives the extra space. For a view 100 wide and content at -30..30 with pivot 0, the excess is
// 40 and the centre moves by +20, giving -30..70: the left edge stays put.
void ScrollRect::AdjustBounds(const Bounds& view, Vector2 pivot, Vector2& contentSize, Vector2& contentPos) {
    Vector2 excess = view.size() - contentSize;
    if (excess.x > 0) {
        contentPos.x -= excess.x * (pivot.x - 0.5f);
        contentSize.x = view.size().x;
    }
    if (excess.y > 0) {
        contentPos.y -= excess.y * (pivot.y - 0.5f);
        contentSize.y = view.size().y;
    }
}

void ScrollRect::UpdateBounds() {
    RectTransform* v = viewRect();
    if (!v) return;
    Rect vr = v->rect();
    m_viewBounds = {vr.position(), vr.position() + vr.size()};
    m_contentBounds = GetBounds();
    RectTransform* c = m_content.get();
    if (!c) return;
    Vector2 size = m_contentBounds.size();
    Vector2 pos = m_contentBounds.center();
    Vector2 pivot = c->pivot();
    AdjustBounds(m_viewBounds, pivot, size, pos);
    m_contentBounds = {pos - size * 0.5f, pos + size * 0.5f};
    // Shifts only the stored box, not the content itself, to close a gap at an edge. With content
    // at -50..80 and a view of 0..100, delta is min(50, 20) = 20 and the box becomes -30..100. An
    // axis that does not scroll keeps its centre.
    if (movementType == MovementType::Clamped) {
        Vector2 delta(0, 0);
        for (int a = 0; a < 2; ++a) {
            if (m_viewBounds.max[a] > m_contentBounds.max[a])
                delta[a] = std::min(m_viewBounds.min[a] - m_contentBounds.min[a],
                                    m_viewBounds.max[a] - m_contentBounds.max[a]);
            else if (m_viewBounds.min[a] < m_contentBounds.min[a])
                delta[a] = std::max(m_viewBounds.min[a] - m_contentBounds.min[a],
                                    m_viewBounds.max[a] - m_contentBounds.max[a]);
        }
        if (glm::dot(delta, delta) > 1e-10f) {
            pos = m_contentBounds.center() + delta;
            if (!horizontal) pos.x = m_contentBounds.center().x;
            if (!vertical) pos.y = m_contentBounds.center().y;
            size = m_contentBounds.size();
            AdjustBounds(m_viewBounds, pivot, size, pos);
            m_contentBounds = {pos - size * 0.5f, pos + size * 0.5f};
        }
    }
}

// Returns the correction needed so that content moved by delta leaves no gap at a view edge, or
// zero for an axis that is switched off. With content 0..200, view 0..100 and delta +30, the left
// edge would sit at 30, so the offset is -30. The 0.001 tolerance keeps rounding noise from
// counting as a gap.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset(0, 0);
    if (movementType == MovementType::Unrestricted) return offset;
    Vector2 mn = m_contentBounds.min, mx = m_contentBounds.max;
    if (horizontal) {
        mn.x += delta.x;
        mx.x += delta.x;
        float maxOffset = m_viewBounds.max.x - mx.x, minOffset = m_viewBounds.min.x - mn.x;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (vertical) {
        mn.y += delta.y;
        mx.y += delta.y;
        float maxOffset = m_viewBounds.max.y - mx.y, minOffset = m_viewBounds.min.y - mn.y;
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

// Converts overshoot into a damped distance that keeps its sign and approaches viewSize without
// reaching it. An overshoot of 100 in a view of 100 gives (1 - 1/1.55) * 100, about 35.5.
float ScrollRect::RubberDelta(float over, float viewSize) {
    if (!(viewSize > 0)) return 0;
    return (1.0f - 1.0f / (std::fabs(over) * 0.55f / viewSize + 1.0f)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

// Shared path for drag, wheel and LateUpdate moves. A switched-off axis keeps its current
// coordinate, and the bounds are refreshed right after a move so that later calculations see the
// new box.
void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* c = m_content.get();
    if (!c) return;
    Vector2 cur = c->anchoredPosition();
    if (!horizontal) position.x = cur.x;
    if (!vertical) position.y = cur.y;
    if (position != cur) {
        c->SetAnchoredPosition(position);
        UpdateBounds();
    }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    // Leftover velocity is dropped already here, without waiting for OnBeginDrag.
    m_velocity = Vector2(0, 0);
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left || !IsActive() || !m_content.get()) return;
    UpdateBounds();
    // Cursor and content positions are remembered at the start, and OnDrag works from them rather
    // than adding up per-event steps, so rounding errors do not accumulate. The cursor start stays
    // (0, 0) if the ray misses the plane.
    m_pointerStartLocalCursor = Vector2(0, 0);
    RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), e.position, e.pressEventCamera(),
                                                             m_pointerStartLocalCursor);
    m_contentStartPosition = m_content->anchoredPosition();
    m_dragging = true;
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    m_dragging = false;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!m_dragging || e.button != PointerEventData::InputButton::Left || !IsActive() || !m_content.get())
        return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), e.position,
                                                                  e.pressEventCamera(), local))
        return;
    UpdateBounds();
    Vector2 position = m_contentStartPosition + (local - m_pointerStartLocalCursor);
    // The bounds describe the content where it is now, so the offset is asked for the move from
    // there, not from the drag's start.
    Vector2 offset = CalculateOffset(position - m_content->anchoredPosition());
    position += offset;
    // Adding the offset put the content back at the edge; subtracting the rubber part lets it go
    // partly beyond. Dragging 100 too far in a view of 100 leaves it about 35.5 past the edge.
    if (movementType == MovementType::Elastic) {
        if (offset.x != 0) position.x -= RubberDelta(offset.x, m_viewBounds.size().x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, m_viewBounds.size().y);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!IsActive() || !m_content.get()) return;
    UpdateBounds();
    Vector2 delta = e.scrollDelta;
    delta.y *= -1;  // wheel up moves the content down
    // A view with one scrolling axis takes the stronger wheel component, so an ordinary vertical
    // wheel also drives a horizontal view.
    if (vertical && !horizontal) {
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    if (e.IsScrolling()) m_scrolling = true;
    Vector2 position = m_content->anchoredPosition() + delta * scrollSensitivity;
    // Elastic content may pass the edge here; LateUpdate springs it back.
    if (movementType == MovementType::Clamped)
        position += CalculateOffset(position - m_content->anchoredPosition());
    SetContentAnchoredPosition(position);
    UpdateBounds();
}

void ScrollRect::UpdatePrevData() {
    RectTransform* c = m_content.get();
    m_prevPosition = c ? c->anchoredPosition() : Vector2(0, 0);
    m_prevViewBounds = m_viewBounds;
    m_prevContentBounds = m_contentBounds;
    m_hasPrev = true;
}

void ScrollRect::LateUpdate() {
    RectTransform* c = m_content.get();
    if (!c) return;
    UpdateBounds();
    float dt = Time::unscaledDeltaTime();
    Vector2 offset = CalculateOffset(Vector2(0, 0));
    // During a drag the pointer alone places the content, so spring and inertia wait until it
    // ends.
    if (dt > 0 && !m_dragging && (offset != Vector2(0, 0) || m_velocity != Vector2(0, 0))) {
        Vector2 position = c->anchoredPosition();
        for (int a = 0; a < 2; ++a) {
            if (movementType == MovementType::Elastic && offset[a] != 0) {
                float speed = m_velocity[a];
                // Wheel input in this frame makes the spring three times slower, so it resists
                // scrolling less.
                float smooth = m_scrolling ? elasticity * 3.0f : elasticity;
                position[a] = SmoothDamp(c->anchoredPosition()[a], c->anchoredPosition()[a] + offset[a],
                                         speed, smooth, std::numeric_limits<float>::infinity(), dt);
                // Speeds below 1 are cut to zero so that the movement comes to rest instead of
                // creeping on.
                if (std::fabs(speed) < 1) speed = 0;
                m_velocity[a] = speed;
            } else if (inertia) {
                // The rate is the share of speed left after one second, independent of frame rate:
                // at 0.135, a speed of 100 drops to 13.5 after a second however many frames it
                // took.
                m_velocity[a] *= std::pow(decelerationRate, dt);
                if (std::fabs(m_velocity[a]) < 1) m_velocity[a] = 0;
                position[a] += m_velocity[a] * dt;
            } else {
                m_velocity[a] = 0;
            }
        }
        if (movementType == MovementType::Clamped)
            position += CalculateOffset(position - c->anchoredPosition());
        SetContentAnchoredPosition(position);
    }
    if (m_dragging && inertia && dt > 0) {
        // Blends towards the speed since the last snapshot to smooth out uneven pointer input. At
        // dt = 0.02 it takes 20% of the difference; from 0.1 upwards it takes all of it.
        Vector2 newVelocity = (c->anchoredPosition() - m_prevPosition) / dt;
        m_velocity = m_velocity + (newVelocity - m_velocity) * std::min(dt * 10.0f, 1.0f);
    }
    // Compares boxes as well as position, so a resize of view or content is reported too. The
    // snapshot is taken before listeners run, so content they move directly is noticed in the next
    // frame.
    if (!m_hasPrev || m_viewBounds != m_prevViewBounds || m_contentBounds != m_prevContentBounds ||
        c->anchoredPosition() != m_prevPosition) {
        bool first = !m_hasPrev;
        UpdatePrevData();
        if (!first) m_onValueChanged.Invoke(normalizedPosition());
    }
    m_scrolling = false;
}

// Share of the hidden width lying left of the view: content at -50..150 in a view of 0..100 gives
// 50 / 100 = 0.5. Content that fits has no hidden part to divide by, so the result is 0 or 1.
float ScrollRect::horizontalNormalizedPosition() {
    UpdateBounds();
    float cs = m_contentBounds.size().x, vs = m_viewBounds.size().x;
    if (cs <= vs || math::Approximately(cs, vs))
        return m_viewBounds.min.x > m_contentBounds.min.x ? 1.0f : 0.0f;
    return (m_viewBounds.min.x - m_contentBounds.min.x) / (cs - vs);
}

float ScrollRect::verticalNormalizedPosition() {
    UpdateBounds();
    float cs = m_contentBounds.size().y, vs = m_viewBounds.size().y;
    if (cs <= vs || math::Approximately(cs, vs))
        return m_viewBounds.min.y > m_contentBounds.min.y ? 1.0f : 0.0f;
    return (m_viewBounds.min.y - m_contentBounds.min.y) / (cs - vs);
}

Vector2 ScrollRect::normalizedPosition() {
    return {horizontalNormalizedPosition(), verticalNormalizedPosition()};
}

// Each axis is applied and reported on its own, so listeners can be called twice, the first time
// with only x changed.
void ScrollRect::SetNormalizedPosition(Vector2 v) {
    SetNormalizedPosition(v.x, 0);
    SetNormalizedPosition(v.y, 1);
}

// Places the content so that `value` of its hidden length lies before the view's minimum edge.
// With view minimum 0, 100 hidden and value 0.25, the content minimum goes to -25. The value is
// not limited to 0..1, non-finite ones are ignored, and the horizontal and vertical switches are
// not consulted.
void ScrollRect::SetNormalizedPosition(float value, int axis) {
    RectTransform* c = m_content.get();
    if (!c || !std::isfinite(value)) return;
    UpdateBounds();
    float hidden = m_contentBounds.size()[axis] - m_viewBounds.size()[axis];
    float contentMin = m_viewBounds.min[axis] - value * hidden;
    Vector3 lp = c->localPosition();
    float newPos = lp[axis] + contentMin - m_contentBounds.min[axis];
    // Moves of 0.01 or less are dropped, so a listener that writes the same position back does not
    // start another round.
    if (std::fabs(lp[axis] - newPos) > 0.01f) {
        lp[axis] = newPos;
        c->SetLocalPosition(lp);
        m_velocity[axis] = 0;
        UpdateBounds();
        // Renewing the snapshot keeps LateUpdate from reporting this same move again.
        UpdatePrevData();
        m_onValueChanged.Invoke(normalizedPosition());
    }
}

}  // namespace engine
