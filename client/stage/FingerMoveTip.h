// A finger hint that loops along a figure-eight (the lemniscate of Bernoulli) through its
// parent's origin: x between -moveWidth and +moveWidth, one loop every 2 pi / moveSpeed s.
#pragma once

#include "engine/core/MonoBehaviour.h"
#include "engine/ui/RectTransform.h"

namespace client {

class FingerMoveTip : public engine::MonoBehaviour {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Field("moveSpeed", &FingerMoveTip::moveSpeed)
            .Field("moveWidth", &FingerMoveTip::moveWidth)
            .Field("moveHeight", &FingerMoveTip::moveHeight);
    }

    float moveSpeed = 2;
    float moveWidth = 186;
    float moveHeight = 172;
    float moveTime = 0;
    engine::RectTransform* rectransform = nullptr;

protected:
    void Start() override;
    void Update() override;
};

}  // namespace client
