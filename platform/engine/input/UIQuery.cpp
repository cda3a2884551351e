/*
 * Holds the two process-wide hooks through which the input layer asks the UI about pointer hits
 * and selection. The setters replace a hook, and the queries call the one set, taking an empty
 * std::function as false.
 */
#include "engine/input/UIQuery.h"

namespace engine {
namespace {
// Never deleted, so it stays valid during static destruction.
UIQuery::RaycastTest& Raycast() {
    static auto* t = new UIQuery::RaycastTest();
    return *t;
}
UIQuery::SelectionTest& Selection() {
    static auto* t = new UIQuery::SelectionTest();
    return *t;
}
}  // namespace

void UIQuery::SetRaycastTest(RaycastTest test) {
    Raycast() = std::move(test);
}
void UIQuery::SetSelectionTest(SelectionTest test) {
    Selection() = std::move(test);
}
bool UIQuery::hasRaycastTest() {
    return bool(Raycast());
}
UIQuery::RaycastTest UIQuery::raycastTest() {
    return Raycast();
}
UIQuery::SelectionTest UIQuery::selectionTest() {
    return Selection();
}

bool UIQuery::IsPointerOverUI(Vector2 p) {
    auto& t = Raycast();
    return t ? t(p) : false;
}

bool UIQuery::HasSelection() {
    auto& t = Selection();
    return t ? t() : false;
}

}  // namespace engine
