// Graphics: the drawable UI elements. A graphic owns a mesh in its rectangle's local
// space, rebuilt on demand when marked dirty: OnPopulateMesh fills a VertexHelper, then
// every mesh modifier (IMeshModifier) on the same object rewrites it, in component order.
// Vertex colours carry the graphic's colour; the tint (colour transitions of controls)
// and the canvas-group alpha are kept apart and applied when drawing (renderColor()).
#pragma once

#include <cstdint>

#include "engine/render/Material.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

class Canvas;
class Texture;

class IMeshModifier {
public:
    virtual ~IMeshModifier() = default;
    virtual void ModifyMesh(VertexHelper& vh) = 0;
};

class Graphic : public UIBehaviour {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Property("color", &Graphic::color, &Graphic::SetColor)
            .Property("raycastTarget", &Graphic::raycastTarget, &Graphic::SetRaycastTarget)
            .Property("material", &Graphic::material, &Graphic::SetMaterial)
            .Property("canvas", &Graphic::canvas)
            .Property("mainTexture", &Graphic::mainTexture)
            .Method("SetAllDirty", &Graphic::SetAllDirty)
            .Method("SetVerticesDirty", [](Graphic& g) { g.SetVerticesDirty(); })
            .Method("SetLayoutDirty", [](Graphic& g) { g.SetLayoutDirty(); })
            .Method("CrossFadeColor",
                    [](Graphic& g, Color c, float d, bool ignoreTimeScale, bool useAlpha) {
                        g.CrossFadeColor(c, d, ignoreTimeScale, useAlpha);
                    })
            .Method("CrossFadeAlpha", &Graphic::CrossFadeAlpha);
    }

    Graphic() = default;
    Graphic(const Graphic& o);
    ~Graphic() override;

    Color color() const { return m_color; }
    virtual void SetColor(Color c);
    bool raycastTarget() const { return m_raycastTarget; }
    void SetRaycastTarget(bool v) { m_raycastTarget = v; }
    // Left, bottom, right, top padding of the ray-cast area (positive shrinks it).
    Vector4 raycastPadding() const { return m_raycastPadding; }
    void SetRaycastPadding(Vector4 p) { m_raycastPadding = p; }

    // The material set on the graphic, or the shared default UI material.
    Material* material() const;
    void SetMaterial(Material* m);
    static Material* defaultGraphicMaterial();
    // The texture drawn (a sprite's, a raw texture, a font atlas), or none (plain colour).
    virtual Texture* mainTexture() const { return nullptr; }

    Canvas* canvas() const;
    // Draw order under the canvas (pre-order index of the object); -1 when not on a canvas.
    int depth() const;

    // Tint applied on top of the colour (instant when duration is 0, else over time).
    void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    Color tint() const { return m_tint; }
    // Tint times the canvas-group alpha: what the renderer multiplies the vertex colours by.
    Color renderColor() const;

    void SetAllDirty();
    virtual void SetVerticesDirty();
    virtual void SetLayoutDirty();
    virtual void SetMaterialDirty();
    bool verticesDirty() const { return m_verticesDirty; }

    // The built mesh, rebuilt first when dirty.
    const UIMesh& mesh();
    // Rebuilds the mesh now.
    void Rebuild();
    uint64_t meshVersion() const { return m_meshVersion; }

    // True when a screen point over the rectangle should hit this graphic: the graphic is
    // active and every ray-cast filter on it and above it (canvas groups included) agrees.
    virtual bool Raycast(Vector2 screenPoint, Camera* eventCamera);

    // Size of the rectangle adjusted to whole pixels of a pixel-perfect canvas.
    Rect GetPixelAdjustedRect() const;
    // Canvas units to pixels (the canvas scale factor), 1 without a canvas.
    float pixelsPerUnit() const;

    // Called by the UI machinery.
    void UpdateCanvasMembership();
    void Unregister();
    virtual void OnCanvasGroupChanged() {}
    virtual void OnCanvasScaleChanged() {}
    void OnRectTransformDimensionsChange() override;
    void UpdateTween();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTransformParentChanged() override;
    void OnHierarchyChangedInternal();

    // Fills the mesh: the default is one quad over the rectangle in the graphic's colour.
    virtual void OnPopulateMesh(VertexHelper& vh);

private:
    Color m_color = Color::white();
    bool m_raycastTarget = true;
    Vector4 m_raycastPadding{0, 0, 0, 0};
    Ref<Material> m_material;
    Ref<Canvas> m_canvas;
    const Canvas* m_registeredIn = nullptr;  // registry key only: never dereferenced
    Color m_tint = Color::white();
    struct Fade {
        Color from, to;
        float start = 0, duration = 0;
        bool unscaled = false, active = false;
    } m_fade;
    bool m_verticesDirty = true;
    bool m_queued = false;
    UIMesh m_mesh;
    uint64_t m_meshVersion = 0;
    // Screen-space bounds of the rectangle for quick ray-cast rejection, valid while no
    // transform, rectangle or camera changed (key).
    struct RaycastBounds {
        uint64_t key = 0;
        Rect rect;
        bool bounded = false;
    } m_raycastBounds;
    mutable RectTransform* m_rectCache = nullptr;
    RectTransform* cachedRectTransform() const {
        if (!m_rectCache || static_cast<Transform*>(m_rectCache) != transform())
            m_rectCache = rectTransform();
        return m_rectCache;
    }
    friend class UIRegistry;
    friend class GraphicRaycaster;
};

// A mesh modifier component: rebuilds its graphic when switched on or off.
class BaseMeshEffect : public UIBehaviour, public IMeshModifier {
public:
    Graphic* graphic() const;
    void ModifyMesh(VertexHelper& vh) override = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
