// A camera's image effect: an enabled ImageEffect on a camera's object draws its material
// over the camera's viewport after the camera has rendered (after its canvases), with alpha
// blending and no depth test. The program gets uv0 = (0, 0) at the viewport's lower left to
// (1, 1) at its upper right, u_color the material's colour and
// u_params0 = (float "_Radius", viewport width / height, 0, 0).
#pragma once

#include "engine/core/MonoBehaviour.h"
#include "engine/render/Material.h"

namespace engine {

class ImageEffect : public MonoBehaviour {
public:
    ~ImageEffect() override;
    // The material drawn over the picture; none draws nothing.
    virtual Material* effectMaterial() const = 0;
    // True while the effect would leave every pixel as it is (it is then not drawn).
    virtual bool showsNothing() const { return false; }
};

}  // namespace engine
