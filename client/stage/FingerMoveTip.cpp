/*
 * Update advances a phase and computes the position afresh from it, so rounding errors do not pile
 * up in the position.
 */
#include "stage/FingerMoveTip.h"

#include <cmath>

#include "engine/assets/ComponentFields.h"
#include "engine/core/Time.h"

namespace client {

using namespace engine;

void FingerMoveTip::Start() {
    rectransform = dynamic_cast<RectTransform*>(transform());
}

void FingerMoveTip::Update() {
    moveTime += Time::deltaTime() * moveSpeed;
    float s = std::sin(moveTime), c = std::cos(moveTime);
    // At phase 0 the defaults give (186, 0); at pi / 2 the cosine brings it to the centre.
    float k = 1 + s * s;
    transform()->SetLocalPosition(Vector3(moveWidth * c / k, moveHeight * s * c / k, 0));
}

// Object templates.
VORNIX_REGISTER_COMPONENT(FingerMoveTip, .Describe<FingerMoveTip>());

}  // namespace client
