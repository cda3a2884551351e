// The glass film itself (on the copy of the film template): its screen canvas "Canvas",
// its dissolve effect, the finger-follow that drags it, and its bubbles on
// "BubbleCanvas/MaskImage", whose reports it passes on as one string event, adding
// "BubbleAllKilled" whenever no bubble is left (docs/repair.md).
#pragma once

#include <string>
#include <vector>

#include "engine/core/MonoBehaviour.h"
#include "engine/ui/UIDissolve.h"
#include "engine/ui/UIEvent.h"
#include "repair/ScreenBubble.h"
#include "stage/SceneObjectFingerMove.h"

namespace client {

class PhoneGlassFilm : public engine::MonoBehaviour {
public:
    // The Lua members.
    template <class M>
    static void Describe(M& m) {
        m.Method("EnableFingerMove", &PhoneGlassFilm::EnableFingerMove)
            .Method("ActiveScreenCanvas", &PhoneGlassFilm::ActiveScreenCanvas)
            .Method("ActiveBubbleCanvas", &PhoneGlassFilm::ActiveBubbleCanvas)
            .Method("PlayDissolve", &PhoneGlassFilm::PlayDissolve)
            .Method("EnableBubblesClean", &PhoneGlassFilm::EnableBubblesClean)
            .Method("CreateBubble", &PhoneGlassFilm::CreateBubble)
            .Property("m_bubbleAmount", [](PhoneGlassFilm& f) { return int(f.m_bubbleAmount); })
            .Property("bubbleCount", [](PhoneGlassFilm& f) { return int(f.m_screenBubbles.size()); })
            .Method("GetBubble",
                    [](PhoneGlassFilm& f, int i) -> ScreenBubble* {
                        bool in = i >= 1 && size_t(i) <= f.m_screenBubbles.size();
                        return in ? f.m_screenBubbles[size_t(i - 1)].get() : nullptr;
                    })
            .Doc("The i-th bubble (from 1), nil past the last.")
            .Property("m_uiDissolve", [](PhoneGlassFilm& f) { return f.m_uiDissolve.get(); });
    }

    // Listeners take one word.
    using BubblesUpdate = engine::UIEvent<std::string>;

    PhoneGlassFilm() = default;
    PhoneGlassFilm(const PhoneGlassFilm&) = default;
    ~PhoneGlassFilm() override;

    // Adds a finger-follow component when the film has none yet, then switches it on or off.
    void EnableFingerMove(bool bEnable);
    void ActiveScreenCanvas(bool bActive);
    void ActiveBubbleCanvas(bool bActive);
    // Switches the dissolve on and plays it from its start.
    void PlayDissolve();
    void EnableBubblesClean(bool bEnable);
    // One bubble from the template at `bubblePath`, under "BubbleCanvas/MaskImage".
    void CreateBubble(const std::string& bubblePath);

    BubblesUpdate onBubblesUpdate;
    engine::Ref<engine::Transform> m_screenCanvas;
    engine::Ref<engine::UIDissolve> m_uiDissolve;
    engine::Ref<SceneObjectFingerMove> m_fingerMove;
    engine::Ref<engine::Transform> m_bubbleCanvas;
    unsigned m_bubbleAmount = 0;
    std::vector<engine::Ref<ScreenBubble>> m_screenBubbles;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnScreenBubbleUpdate(const std::string& param);
};

}  // namespace client
