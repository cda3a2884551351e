// Sets its canvas's scale factor from the screen: constant pixel size, scale with the
// screen size against a reference resolution (720 x 1280 by default, the UI's design
// size), or constant physical size.
#pragma once

#include <utility>

#include "engine/ui/UIBehaviour.h"

namespace engine {

class Canvas;

class CanvasScaler final : public UIBehaviour {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Field("uiScaleMode", &CanvasScaler::uiScaleMode)
            .Field("referenceResolution", &CanvasScaler::referenceResolution)
            .Field("screenMatchMode", &CanvasScaler::screenMatchMode)
            .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
            .Field("scaleFactor", &CanvasScaler::scaleFactor);
    }

    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
    static constexpr std::pair<const char*, ScaleMode> kScaleModeNames[] = {
        {"ConstantPixelSize", ScaleMode::ConstantPixelSize},
        {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize},
        {"ConstantPhysicalSize", ScaleMode::ConstantPhysicalSize},
    };
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };
    static constexpr std::pair<const char*, ScreenMatchMode> kScreenMatchModeNames[] = {
        {"MatchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight},
        {"Expand", ScreenMatchMode::Expand},
        {"Shrink", ScreenMatchMode::Shrink},
    };

    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{720, 1280};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0;  // 0 matches the width, 1 the height
    float scaleFactor = 1;         // ConstantPixelSize
    float referencePixelsPerUnit = 100;
    float physicalUnitDpi = 96;  // ConstantPhysicalSize: canvas units per inch
    float fallbackScreenDPI = 96;

    // The factor for a screen (or camera view) of `size` pixels; 1 for degenerate sizes.
    float ComputeScaleFactor(Vector2 size) const;
    // Applies the factor to the canvas on the same object (each frame).
    void Handle();

protected:
    void OnEnable() override { Handle(); }
};

}  // namespace engine
