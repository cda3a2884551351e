// The UI toolkit's shaders, added to the shader table once (RegisterUIShaders is cheap to
// call again):
//   "MyShader/BlackScreen"  the scene fade: black outside a circle of radius "_Radius"
//                           around the picture's centre (1 reaches the middle of the
//                           longer edge; 1.5 shows all, below -0.05 is all black)
//   "UI/GuideMask"          the guide mask: the image's colour except inside a hole,
//                           "_MaskType" 0 a circle "_Origin" = (x, y, radius, edge width),
//                           1 a rectangle (x1, y1, x2, y2), in the local space of the
//                           canvas (uv1 of each vertex, written by GuideHole)
#pragma once

namespace client {

inline constexpr const char* kFadeShader = "MyShader/BlackScreen";
inline constexpr const char* kGuideMaskShader = "UI/GuideMask";

void RegisterUIShaders();

}  // namespace client
