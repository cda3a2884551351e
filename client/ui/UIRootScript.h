// Fits the UI, designed for ManualWidth x ManualHeight portrait, to screens wider than the
// design: the UI camera's viewport narrows to a centred band of the design's aspect, and
// the bars "Left" and "Right" of padMaskLayer are sized to the design width at full height.
// On screens as narrow as the design or narrower the bar layer is switched off.
#pragma once

#include "engine/core/MonoBehaviour.h"
#include "engine/render/Camera.h"

namespace client {

class UIRootScript : public engine::MonoBehaviour {
public:
    template <class M>
    static void Describe(M& m) {
        m.Field("uiCamera", &UIRootScript::uiCamera)
            .Field("padMaskLayer", &UIRootScript::padMaskLayer)
            .Field("ManualWidth", &UIRootScript::ManualWidth)
            .Field("ManualHeight", &UIRootScript::ManualHeight)
            .Method("Fit", &UIRootScript::Fit);
    }

    UIRootScript() = default;
    UIRootScript(const UIRootScript&) = default;
    ~UIRootScript() override;

    // The fitting, for the current screen (run when the component is created).
    void Fit();

    engine::Ref<engine::Camera> uiCamera;
    engine::Ref<engine::GameObject> padMaskLayer;
    float ManualWidth = 720;
    float ManualHeight = 1280;

protected:
    void Awake() override { Fit(); }
    void OnCloned(const engine::CloneMap& map) override {
        map.Remap(uiCamera);
        map.Remap(padMaskLayer);
    }
};

}  // namespace client
