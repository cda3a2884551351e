// Sliders: a value between min and max (optionally whole numbers), shown by a fill and a
// handle, set by pressing or dragging along the slider's direction.
#pragma once

#include <utility>

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

// Keeps a number in step with a fill and a handle on top of the `Selectable` state. `SetValue` and
// `SetValueWithoutNotify` both go through `Set`, differing only in the flag that says whether
// listeners should hear of it. Pointer presses and drags come in through the handler overrides,
// while a resize of the rectangle goes straight to `UpdateVisuals`. Four directions are reduced to
// an axis and a reverse flag.
class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        // `value` and `direction` are not bound in this list; the range, the rectangles and the
        // silent setter are.
        m.Property("minValue", &Slider::minValue, &Slider::SetMinValue)
            .Property("maxValue", &Slider::maxValue, &Slider::SetMaxValue)
            .Property("wholeNumbers", &Slider::wholeNumbers, &Slider::SetWholeNumbers)
            .Property("fillRect", &Slider::fillRect, &Slider::SetFillRect)
            .Property("handleRect", &Slider::handleRect, &Slider::SetHandleRect)
            .Method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify);
    }

    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
    static constexpr std::pair<const char*, Direction> kDirectionNames[] = {
        {"LeftToRight", Direction::LeftToRight},
        {"RightToLeft", Direction::RightToLeft},
        {"BottomToTop", Direction::BottomToTop},
        {"TopToBottom", Direction::TopToBottom},
    };
    using SliderEvent = UIEvent<float>;

    Slider() = default;
    Slider(const Slider& o);

    // Null while no fill is assigned, so callers must check; the same holds for `handleRect`.
    RectTransform* fillRect() const { return m_fillRect.get(); }
    void SetFillRect(RectTransform* r);
    RectTransform* handleRect() const { return m_handleRect.get(); }
    void SetHandleRect(RectTransform* r);
    Direction direction() const { return m_direction; }
    void SetDirection(Direction d);
    float minValue() const { return m_minValue; }
    void SetMinValue(float v);
    float maxValue() const { return m_maxValue; }
    void SetMaxValue(float v);
    bool wholeNumbers() const { return m_wholeNumbers; }
    void SetWholeNumbers(bool v);
    float value() const;
    void SetValue(float v) { Set(v, true); }
    // For code that mirrors a value from elsewhere: it avoids a loop in which the listener writes
    // back to the source.
    void SetValueWithoutNotify(float v) { Set(v, false); }
    // The value as a fraction from min (0) to max (1); 0 when min equals max.
    float normalizedValue() const;
    void SetNormalizedValue(float v);
    SliderEvent& onValueChanged() { return m_onValueChanged; }

    // Hides the `Selectable` handler for this event, so the base press tracking runs only if the
    // override calls it.
    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    // Without a threshold a drag can begin with the smallest movement, which lets fine adjustments
    // through.
    void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
    // Changes no value and raises no event; only the fill and handle are placed again.
    void OnRectTransformDimensionsChange() override { UpdateVisuals(); }

protected:
    void OnEnable() override;
    void OnCloned(const CloneMap& map) override;

private:
    void Set(float v, bool notify);
    float ClampValue(float v) const;
    void UpdateVisuals();
    void UpdateDrag(PointerEventData& e, Camera* cam);
    // 0 is x and 1 is y, the same order as the components of a `Vector2`.
    int axis() const {
        return m_direction == Direction::LeftToRight || m_direction == Direction::RightToLeft ? 0 : 1;
    }
    // True where the value grows against the axis. TopToBottom, for example, gives axis 1 and
    // reverse true, since canvas y points up.
    bool reverse() const {
        return m_direction == Direction::RightToLeft || m_direction == Direction::TopToBottom;
    }

    Ref<RectTransform> m_fillRect, m_handleRect;
    Direction m_direction = Direction::LeftToRight;
    float m_minValue = 0, m_maxValue = 1;
    bool m_wholeNumbers = false;
    float m_value = 0;
    SliderEvent m_onValueChanged;
    Vector2 m_offset{0, 0};
};

}  // namespace engine
