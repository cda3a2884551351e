#pragma once

namespace tween {

enum class Ease {
    Unset,  // the default ease of Settings
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// Eased fraction for t in [0, 1]; back and elastic eases overshoot.
float Evaluate(Ease ease, float t);

}  // namespace tween
