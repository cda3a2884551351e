// Base of the UI components: a behaviour that hears about changes of its rectangle.
#pragma once

#include "engine/core/MonoBehaviour.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Camera;

class UIBehaviour : public MonoBehaviour, public IRectTransformListener {
public:
    template <class M>
    static void Describe(M& m) {
        m.Property("rectTransform", &UIBehaviour::rectTransform).Method("IsActive", &UIBehaviour::IsActive);
    }

    // Enabled and on an object active in the hierarchy.
    bool IsActive() const { return isActiveAndEnabled(); }
    RectTransform* rectTransform() const { return ComponentCast<RectTransform>(transform()); }
    void OnRectTransformDimensionsChange() override {}

protected:
    // Adds a rectangle transform to the object when it has a plain transform.
    RectTransform* EnsureRectTransform();
};

// Asked for every UI ray cast that reaches an object: false lets the cast pass through
// the object (and its children) to what lies below.
class ICanvasRaycastFilter {
public:
    virtual ~ICanvasRaycastFilter() = default;
    virtual bool IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera) = 0;
};

}  // namespace engine
