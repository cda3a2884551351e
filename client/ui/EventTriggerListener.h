// A per-object hub that turns the UI event system's thirteen pointer, drag and selection
// events into script callbacks, each given (the listener's object, a data value, the event
// data); the data value is the one stored for that event kind when there is one, else the
// object's default. Drags and scrolls also go on to the scroll views in `_scrolls`, so a
// list item that takes clicks still drags the list behind it.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <vector>

#include "engine/ui/EventTrigger.h"
#include "engine/ui/ScrollRect.h"

namespace client {

class EventTriggerListener : public engine::EventTrigger {
public:
    using VoidDelegate = std::function<void(engine::GameObject*, const std::any&, engine::BaseEventData&)>;

    static constexpr int TYPE_CLICK_DATA = 1;
    static constexpr int TYPE_DOWN_DATA = 2;
    static constexpr int TYPE_ENTER_DATA = 3;
    static constexpr int TYPE_EXIT_DATA = 4;
    static constexpr int TYPE_UP_DATA = 5;
    static constexpr int TYPE_BEGIN_DRAG_DATA = 6;
    static constexpr int TYPE_DRAG_DATA = 7;
    static constexpr int TYPE_END_DRAG_DATA = 8;
    static constexpr int TYPE_SCROLL_DATA = 9;
    static constexpr int TYPE_SELECT_DATA = 10;
    static constexpr int TYPE_UPDATE_SELECT_DATA = 11;
    static constexpr int TYPE_DESELECT_DATA = 12;
    static constexpr int TYPE_SUBMIT_DATA = 13;

    // The data (any Lua value) and the callbacks are bound beside.
    template <class M>
    static void Describe(M& m) {
        using E = EventTriggerListener;
        using engine::BaseEventData, engine::PointerEventData;
        m.Static("SetScroll", &E::SetScroll)
            .Static("AddScroll", &E::AddScroll)
            .Static("ClearScroll", &E::ClearScroll)
            .Method("OnPointerClick", [](E& l, PointerEventData& e) { l.OnPointerClick(e); })
            .Method("OnPointerDown", [](E& l, PointerEventData& e) { l.OnPointerDown(e); })
            .Method("OnPointerEnter", [](E& l, PointerEventData& e) { l.OnPointerEnter(e); })
            .Method("OnPointerExit", [](E& l, PointerEventData& e) { l.OnPointerExit(e); })
            .Method("OnPointerUp", [](E& l, PointerEventData& e) { l.OnPointerUp(e); })
            .Method("OnBeginDrag", [](E& l, PointerEventData& e) { l.OnBeginDrag(e); })
            .Method("OnDrag", [](E& l, PointerEventData& e) { l.OnDrag(e); })
            .Method("OnEndDrag", [](E& l, PointerEventData& e) { l.OnEndDrag(e); })
            .Method("OnScroll", [](E& l, PointerEventData& e) { l.OnScroll(e); })
            .Method("OnSelect", [](E& l, BaseEventData& e) { l.OnSelect(e); })
            .Method("OnUpdateSelected", [](E& l, BaseEventData& e) { l.OnUpdateSelected(e); })
            .Method("OnDeselect", [](E& l, BaseEventData& e) { l.OnDeselect(e); })
            .Method("OnSubmit", [](E& l, BaseEventData& e) { l.OnSubmit(e); })
            .Constant("TYPE_CLICK_DATA", TYPE_CLICK_DATA)
            .Constant("TYPE_DOWN_DATA", TYPE_DOWN_DATA)
            .Constant("TYPE_ENTER_DATA", TYPE_ENTER_DATA)
            .Constant("TYPE_EXIT_DATA", TYPE_EXIT_DATA)
            .Constant("TYPE_UP_DATA", TYPE_UP_DATA)
            .Constant("TYPE_BEGIN_DRAG_DATA", TYPE_BEGIN_DRAG_DATA)
            .Constant("TYPE_DRAG_DATA", TYPE_DRAG_DATA)
            .Constant("TYPE_END_DRAG_DATA", TYPE_END_DRAG_DATA)
            .Constant("TYPE_SCROLL_DATA", TYPE_SCROLL_DATA)
            .Constant("TYPE_SELECT_DATA", TYPE_SELECT_DATA)
            .Constant("TYPE_UPDATE_SELECT_DATA", TYPE_UPDATE_SELECT_DATA)
            .Constant("TYPE_DESELECT_DATA", TYPE_DESELECT_DATA)
            .Constant("TYPE_SUBMIT_DATA", TYPE_SUBMIT_DATA);
    }

    EventTriggerListener() = default;
    EventTriggerListener(const EventTriggerListener& o);
    ~EventTriggerListener() override;

    // The listener on go, added when missing; a given `datas` becomes the default value.
    static EventTriggerListener* Get(engine::GameObject* go, std::any datas = {});
    // The listener on go, added when missing; a given scroll view becomes the only one.
    static EventTriggerListener* SetScroll(engine::GameObject* go, engine::ScrollRect* scroll);
    // The listener on go, added when missing; a given scroll view is appended.
    static EventTriggerListener* AddScroll(engine::GameObject* go, engine::ScrollRect* scroll);
    // Only when go has a listener: stores `datas` for one event kind (a stored none counts).
    static EventTriggerListener* SetDatas(engine::GameObject* go, int action_type, std::any datas);
    static void ClearScroll(engine::GameObject* go);

    void OnPointerClick(engine::PointerEventData& e) override { Fire(onClick, TYPE_CLICK_DATA, e); }
    void OnPointerDown(engine::PointerEventData& e) override { Fire(onDown, TYPE_DOWN_DATA, e); }
    void OnPointerEnter(engine::PointerEventData& e) override { Fire(onEnter, TYPE_ENTER_DATA, e); }
    void OnPointerExit(engine::PointerEventData& e) override { Fire(onExit, TYPE_EXIT_DATA, e); }
    void OnPointerUp(engine::PointerEventData& e) override { Fire(onUp, TYPE_UP_DATA, e); }
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
    void OnScroll(engine::PointerEventData& e) override;
    void OnSelect(engine::BaseEventData& e) override { Fire(onSelect, TYPE_SELECT_DATA, e); }
    void OnUpdateSelected(engine::BaseEventData& e) override {
        Fire(onUpdateSelect, TYPE_UPDATE_SELECT_DATA, e);
    }
    void OnDeselect(engine::BaseEventData& e) override { Fire(onDeselect, TYPE_DESELECT_DATA, e); }
    void OnSubmit(engine::BaseEventData& e) override { Fire(onSubmit, TYPE_SUBMIT_DATA, e); }

    VoidDelegate onClick, onDown, onEnter, onExit, onUp, onBeginDrag, onDrag, onEndDrag, onScroll, onSelect,
        onUpdateSelect, onDeselect, onSubmit;
    std::any _datas;
    std::map<int, std::any> _dataDic;
    std::vector<engine::Ref<engine::ScrollRect>> _scrolls;

private:
    void Fire(const VoidDelegate& callback, int kind, engine::BaseEventData& e);
    // Each scroll view of _scrolls, in order (copied first: a handler may change the list).
    template <class F>
    void EachScroll(F&& f);
};

}  // namespace client
