// Questions the input layer asks of the UI event system, answered through hooks that
// the UI event system sets when it starts (engine/input must not depend on engine/ui).
// With no hook set, the pointer is over no UI element and nothing is selected.
#pragma once

#include <functional>

#include "engine/core/Math.h"

namespace engine {

class UIQuery {
public:
    // True when a UI ray cast at `screenPosition` hits at least one element.
    using RaycastTest = std::function<bool(Vector2 screenPosition)>;
    // True when a UI element is currently selected.
    using SelectionTest = std::function<bool()>;

    static void SetRaycastTest(RaycastTest test);
    static void SetSelectionTest(SelectionTest test);
    static bool hasRaycastTest();
    // The hooks now set (tests save and restore them around a stand-in).
    static RaycastTest raycastTest();
    static SelectionTest selectionTest();

    static bool IsPointerOverUI(Vector2 screenPosition);
    static bool HasSelection();
};

}  // namespace engine
