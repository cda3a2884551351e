// Book-keeping shared by the UI: which graphics belong to which canvas, and the queues of
// pending layout and mesh rebuilds that run before the canvases are drawn.
#pragma once

#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Canvas;
class Graphic;
class RectTransform;

class UIRegistry {
public:
    static void RegisterGraphic(Canvas* c, Graphic* g);
    static void UnregisterGraphic(const Canvas* c, Graphic* g);
    // Drops a canvas's list (the canvas is going away).
    static void UnregisterCanvas(const Canvas* c);
    // Graphics whose nearest canvas is `c`.
    static const std::vector<Graphic*>& GetGraphicsForCanvas(const Canvas* c);

    static void QueueGraphicRebuild(Graphic* g);
    static void QueueLayoutRebuild(RectTransform* rt);
    // Layout rebuilds first (they resize rectangles and so dirty meshes), then meshes.
    static void PerformUpdate();
    static bool isPerformingUpdate();
    static void Clear();
};

}  // namespace engine
