// A scroll view that hands drags across its own direction to the nearest enclosing
// CustomScrollRect (a vertical list inside a horizontal pager works with one finger),
// reports every change of its position to a script callback, and can be reset to its start
// after its content was rebuilt.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace client {

class CustomScrollRect : public engine::ScrollRect {
public:
    enum class Direction { HORIZONTAL = 0, VERTICAL = 1 };
    static constexpr std::pair<const char*, Direction> kDirectionNames[] = {
        {"HORIZONTAL", Direction::HORIZONTAL},
        {"VERTICAL", Direction::VERTICAL},
    };

    template <class M>
    static void Describe(M& m) {
        using S = CustomScrollRect;
        m.Enum("Direction", kDirectionNames)
            .Method("FindParent", &S::FindParent)
            .Method("OnValueChanged", &S::OnValueChanged)
            .Method("ResetScrollVerValue", &S::ResetScrollVerValue)
            .Method("ResetScrollHorValue", &S::ResetScrollHorValue)
            .Method("SetScrollChangedAction", &S::SetScrollChangedAction)
            .Field("value_changed_action", &S::value_changed_action)
            .Property("m_Direction", [](const S& s) { return s.m_Direction; })
            .Property("m_CurrentDirection", [](const S& s) { return s.m_CurrentDirection; })
            .Property("m_ParentScrollRect", [](const S& s) { return s.m_ParentScrollRect.get(); });
    }

    CustomScrollRect() = default;
    CustomScrollRect(const CustomScrollRect& o);
    ~CustomScrollRect() override;

    // m_ParentScrollRect = the nearest CustomScrollRect on the parent or above it.
    void FindParent();
    // Calls value_changed_action with "" (the position is not passed on).
    void OnValueChanged(engine::Vector2 position);
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnScroll(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
    // Rebuilds panelRect's layout now, then, one frame later, moves the view to its top
    // (vertical position 0, then 1) when vertical scrolling is on.
    void ResetScrollVerValue(engine::RectTransform* panelRect);
    // The same along the horizontal axis (ends at the right end).
    void ResetScrollHorValue(engine::RectTransform* panelRect);
    void SetScrollChangedAction(std::function<void(std::string)> action) {
        value_changed_action = std::move(action);
    }

    Direction m_Direction = Direction::HORIZONTAL;
    Direction m_CurrentDirection = Direction::HORIZONTAL;
    engine::Ref<CustomScrollRect> m_ParentScrollRect;
    std::function<void(std::string)> value_changed_action;

protected:
    void Awake() override;
    void Start() override;

private:
    // Whether this view handles the event itself; otherwise it has gone to the parent.
    template <class H>
    bool Route(engine::PointerEventData& e, void (H::*handler)(engine::PointerEventData&));
    void ResetLater(engine::RectTransform* panelRect, int axis);
};

}  // namespace client
