// An air bubble under a freshly laid glass film: a UI image that fades in at a random place
// inside its parent rectangle, jumps away from each press ("BubblePush") at least a quarter of
// the rectangle's smaller side, follows a drag that pushes it, keeps its look, and at an edge
// of the rectangle dissolves with that edge's pattern, reports "BubbleKilled" and is hidden
// (docs/repair.md).
#pragma once

#include <string>
#include <vector>

#include "engine/core/MonoBehaviour.h"
#include "engine/core/Routine.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIDissolve.h"
#include "engine/ui/UIEvent.h"

namespace client {

class ScreenBubble : public engine::MonoBehaviour,
                     public engine::IPointerDownHandler,
                     public engine::IBeginDragHandler,
                     public engine::IDragHandler {
public:
    // Listeners take one word.
    using BubbleUpdate = engine::UIEvent<std::string>;
    // Edge indices of CaculeConnectSide and `texture2Ds`.
    enum Edge { NO_EDGE = -1, TOP = 0, BOTTOM = 1, LEFT = 2, RIGHT = 3 };

    template <class M>
    static void Describe(M& m) {
        m.Field("bubbleSprites", &ScreenBubble::bubbleSprites)
            .Field("texture2Ds", &ScreenBubble::texture2Ds)
            .Field("outSize", &ScreenBubble::outSize)
            .Field("bConnectOutLine", &ScreenBubble::bConnectOutLine)
            .Field("bCleanEnable", &ScreenBubble::bCleanEnable)
            .Field("randomScale", &ScreenBubble::randomScale)
            .Field("curType", &ScreenBubble::curType)
            .Method("EnableClean", &ScreenBubble::EnableClean)
            .Property("spriteCount", [](ScreenBubble& b) { return int(b.bubbleSprites.size()); })
            .Property("uiDissolve", [](ScreenBubble& b) { return b.uiDissolve.get(); });
    }

    ScreenBubble() = default;
    ScreenBubble(const ScreenBubble&) = default;
    ~ScreenBubble() override;

    void EnableClean(bool bEnable) { bCleanEnable = bEnable; }
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnBeginDrag(engine::PointerEventData&) override {}
    // A drag that began on the bubble moves it with the finger (no word).
    void OnDrag(engine::PointerEventData& eventData) override;
    // The shortest jump of a press, as a share of the parent rectangle's smaller side.
    static constexpr float kPushShare = 0.25f;
    // The edge that the local position `p` lies within `d` of, tested left, right, bottom,
    // top (strictly closer than `d`), in the rectangle `r`; NO_EDGE when none.
    static int CaculeConnectSide(engine::Vector2 p, const engine::Rect& r, float d);

    std::vector<engine::Ref<engine::Sprite>> bubbleSprites;
    std::vector<engine::Ref<engine::Texture>> texture2Ds;
    float outSize = 32;
    BubbleUpdate onBubbleUpdate;
    engine::Vector2 localMousePos{0, 0};
    engine::Vector3 startLocalPos{0, 0, 0};
    engine::Ref<engine::RectTransform> parentRectTransform;
    engine::Ref<engine::RectTransform> targetRectTransform;
    bool bConnectOutLine = false;
    bool bCleanEnable = false;
    float randomScale = 1;
    engine::Ref<engine::Image> bubbleImage;
    int curType = 0;
    engine::Ref<engine::UIDissolve> uiDissolve;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void HideBubble();
    engine::Routine HideAfter(float seconds);
};

}  // namespace client
