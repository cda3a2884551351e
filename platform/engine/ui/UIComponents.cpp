// Object-template registration of the UI components: type names are the class names,
// field names the engine's property names (anchorMin, sizeDelta, fontSize, ...), and
// enumerations may be given by their value names ("MiddleCenter", "Elastic").
#include "engine/anim/AnimationBinding.h"
#include "engine/assets/ComponentFields.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/ui/UI.h"

namespace engine::ui_detail {

namespace {

// Reads into a copy of the current colours and stores it only once each key has been read, so a
// bad value leaves the component as it was. Returns false when the component is not a Selectable
// or the JSON is not an object.
bool ReadColorBlock(Component& c, const TemplateJson& j, const TemplateContext& ctx) {
    auto* s = dynamic_cast<Selectable*>(&c);
    if (!s || !j.is_object()) return false;
    ColorBlock b = s->colors;
    // A missing key counts as success and leaves `out` alone, so {"pressedColor": ...} changes
    // that one colour and keeps the rest. Only a present value that the codec rejects yields
    // false.
    auto color = [&](const char* key, Color& out) {
        if (auto it = j.find(key); it != j.end()) return FieldCodec<Color>::Read(*it, ctx, out);
        return true;
    };
    auto number = [&](const char* key, float& out) {
        if (auto it = j.find(key); it != j.end()) return FieldCodec<float>::Read(*it, ctx, out);
        return true;
    };
    // The chain stops at the first value that fails; members read before it have changed only in
    // `b`.
    if (!color("normalColor", b.normalColor) || !color("highlightedColor", b.highlightedColor) ||
        !color("pressedColor", b.pressedColor) || !color("selectedColor", b.selectedColor) ||
        !color("disabledColor", b.disabledColor) || !number("colorMultiplier", b.colorMultiplier) ||
        !number("fadeDuration", b.fadeDuration))
        return false;
    s->colors = b;
    return true;
}

// [left, right, top, bottom] or {"left": .., "right": .., "top": .., "bottom": ..}.
bool ReadPadding(Component& c, const TemplateJson& j, const TemplateContext&) {
    // The cast targets the common base, so this one reader serves the horizontal, vertical and
    // grid groups.
    auto* g = dynamic_cast<LayoutGroup*>(&c);
    if (!g) return false;
    // Starts from the present padding, which supplies the sides that an object leaves out.
    RectOffset p = g->padding;
    if (j.is_array() && j.size() == 4) {
        // The four elements are checked before one is taken, so [4, 4, 8.5, 2] is refused whole.
        for (auto& v : j)
            if (!v.is_number_integer()) return false;
        // Positional order: [4, 6, 8, 2] gives left 4, right 6, top 8 and bottom 2.
        p = {j[0].get<int>(), j[1].get<int>(), j[2].get<int>(), j[3].get<int>()};
    } else if (j.is_object()) {
        // The present side is the default, so {"top": 10} on a padding of 4 all round gives 4, 4,
        // 10, 4.
        p.left = j.value("left", p.left);
        p.right = j.value("right", p.right);
        p.top = j.value("top", p.top);
        p.bottom = j.value("bottom", p.bottom);
    } else {
        return false;
    }
    g->padding = p;
    return true;
}

// {"duration": 1, "delay": 0, "loop": false, "loopDelay": 0, "play": false, "unscaledTime": false}
bool ReadDissolvePlayer(Component& c, const TemplateJson& j, const TemplateContext&) {
    auto* d = dynamic_cast<UIDissolve*>(&c);
    if (!d || !j.is_object()) return false;
    // value() returns the default for a missing key but throws when a present value has the wrong
    // type, such as a string for "delay"; the catch turns that into a plain false.
    try {
        d->duration = j.value("duration", d->duration);
        d->delay = j.value("delay", d->delay);
        d->loop = j.value("loop", d->loop);
        d->loopDelay = j.value("loopDelay", d->loopDelay);
        // The key is "play" here, while the same member is also registered below under its own
        // name, playOnEnable.
        d->playOnEnable = j.value("play", d->playOnEnable);
        d->unscaledTime = j.value("unscaledTime", d->unscaledTime);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Chains the fields that the horizontal and vertical groups have in common onto a builder the
// caller has already opened with Register. Padding goes through ReadPadding because it accepts two
// JSON shapes.
template <class G>
void LayoutGroupFields(ComponentRegistry::Builder b) {
    b.Custom("padding", ReadPadding)
        .Field("childAlignment", &LayoutGroup::childAlignment)
        .Describe<HorizontalOrVerticalLayoutGroup>()
        .Field("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::childForceExpandWidth)
        .Field("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::childForceExpandHeight)
        .Field("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth)
        .Field("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight)
        .Field("childScaleWidth", &HorizontalOrVerticalLayoutGroup::childScaleWidth)
        .Field("childScaleHeight", &HorizontalOrVerticalLayoutGroup::childScaleHeight)
        .Field("reverseArrangement", &HorizontalOrVerticalLayoutGroup::reverseArrangement);
}

// Field binds a data member directly, Property binds a setter so that the component can react to
// the new value, and Custom hands the raw JSON to one of the readers above. Describe<T>() brings
// in the members a class lists in its own Describe template; the calls chained after it add
// further names for templates.
bool RegisterAll() {
    EnumNames::Register(kTextAnchorNames);
    EnumNames::Register(kHorizontalWrapModeNames);
    EnumNames::Register(kVerticalWrapModeNames);
    EnumNames::Register(kFontStyleNames);
    EnumNames::Register(kRenderModeNames);
    EnumNames::Register(CanvasScaler::kScaleModeNames);
    EnumNames::Register(CanvasScaler::kScreenMatchModeNames);
    EnumNames::Register(Slider::kDirectionNames);
    EnumNames::Register(Selectable::kTransitionNames);
    EnumNames::Register(Toggle::kToggleTransitionNames);
    EnumNames::Register(ContentSizeFitter::kFitModeNames);

    ComponentRegistry::Register<RectTransform>().Describe<RectTransform>();

    ComponentRegistry::Register<Canvas>()
        .Describe<Canvas>()
        .Property("referencePixelsPerUnit", &Canvas::SetReferencePixelsPerUnit)
        .Property("pixelPerfect", &Canvas::SetPixelPerfect);
    // Canvas and CanvasScaler both offer referencePixelsPerUnit: the canvas takes it through a
    // setter, the scaler as a plain field.
    ComponentRegistry::Register<CanvasScaler>()
        .Describe<CanvasScaler>()
        .Field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit)
        .Field("physicalUnitDpi", &CanvasScaler::physicalUnitDpi)
        .Field("fallbackScreenDPI", &CanvasScaler::fallbackScreenDPI);
    ComponentRegistry::Register<CanvasGroup>().Describe<CanvasGroup>();
    ComponentRegistry::Register<GraphicRaycaster>().Describe<GraphicRaycaster>();
    ComponentRegistry::Register<EventSystem>()
        .Describe<EventSystem>()
        .Field("sendNavigationEvents", &EventSystem::sendNavigationEvents)
        .Property("firstSelectedGameObject", &EventSystem::SetFirstSelectedGameObject);
    ComponentRegistry::Register<StandaloneInputModule>().Describe<StandaloneInputModule>();

    // Image, RawImage and Text refer to this entry by its registered name through Base("Graphic"),
    // so the two strings have to agree.
    ComponentRegistry::Register<Graphic>().Describe<Graphic>().Property("raycastPadding",
                                                                        &Graphic::SetRaycastPadding);
    ComponentRegistry::Register<Image>()
        .Base("Graphic")
        .Describe<Image>()
        .Property("fillCenter", &Image::SetFillCenter)
        // "type" names the component in a template, so the image type goes by this name.
        .Property("imageType", &Image::SetType);
    ComponentRegistry::Register<RawImage>().Base("Graphic").Describe<RawImage>();
    ComponentRegistry::Register<Text>()
        .Base("Graphic")
        .Describe<Text>()
        .Property("richText", &Text::SetSupportRichText)
        .Property("alignByGeometry", &Text::SetAlignByGeometry)
        .Property("resizeTextMinSize", &Text::SetResizeTextMinSize)
        .Property("resizeTextMaxSize", &Text::SetResizeTextMaxSize);

    ComponentRegistry::Register<Selectable>()
        .Describe<Selectable>()
        .Field("transition", &Selectable::transition)
        .Custom("colors", ReadColorBlock);
    // Button binds no fields of its own; what a template can set on it comes from the Selectable
    // entry, transition and colors included.
    ComponentRegistry::Register<Button>().Base("Selectable");
    // `isOn` is bound to the WithoutNotify setter, as is Slider's `value`, so that filling in a
    // template is not taken for a user's change.
    ComponentRegistry::Register<Toggle>()
        .Base("Selectable")
        .Describe<Toggle>()
        .Property("isOn", &Toggle::SetIsOnWithoutNotify)
        .Field("toggleTransition", &Toggle::toggleTransition);
    ComponentRegistry::Register<ToggleGroup>().Describe<ToggleGroup>();
    ComponentRegistry::Register<Slider>()
        .Base("Selectable")
        .Describe<Slider>()
        .Property("direction", &Slider::SetDirection)
        .Property("value", &Slider::SetValueWithoutNotify);
    ComponentRegistry::Register<ScrollRect>().Describe<ScrollRect>();
    // Registered by name alone: a template can name the component, but no fields are bound here.
    ComponentRegistry::Register<EventTrigger>();
    ComponentRegistry::Register<RectMask2D>().Describe<RectMask2D>();
    ComponentRegistry::Register<Mask>().Describe<Mask>();

    ComponentRegistry::Register<LayoutElement>().Describe<LayoutElement>();
    LayoutGroupFields<HorizontalLayoutGroup>(ComponentRegistry::Register<HorizontalLayoutGroup>());
    LayoutGroupFields<VerticalLayoutGroup>(ComponentRegistry::Register<VerticalLayoutGroup>());
    EnumNames::Register(GridLayoutGroup::kCornerNames);
    EnumNames::Register(GridLayoutGroup::kAxisNames);
    EnumNames::Register(GridLayoutGroup::kConstraintNames);
    // Padding and childAlignment are bound here instead of through LayoutGroupFields, because that
    // helper also binds members of HorizontalOrVerticalLayoutGroup.
    ComponentRegistry::Register<GridLayoutGroup>()
        .Describe<GridLayoutGroup>()
        .Custom("padding", ReadPadding)
        .Field("childAlignment", &LayoutGroup::childAlignment)
        .Field("startCorner", &GridLayoutGroup::startCorner)
        .Field("startAxis", &GridLayoutGroup::startAxis)
        .Field("constraint", &GridLayoutGroup::constraint);
    ComponentRegistry::Register<ContentSizeFitter>().Describe<ContentSizeFitter>();

    ComponentRegistry::Register<Shadow>().Describe<Shadow>();
    ComponentRegistry::Register<Outline>().Base("Shadow");
    // Width, softness, color, playOnEnable and unscaledTime are not part of UIDissolve::Describe,
    // so they are added here for templates. Duration, delay, loop and loopDelay can be given
    // directly or inside "player".
    ComponentRegistry::Register<UIDissolve>()
        .Describe<UIDissolve>()
        .Property("width", &UIDissolve::SetWidth)
        .Property("softness", &UIDissolve::SetSoftness)
        .Property("color", &UIDissolve::SetColor)
        .Field("playOnEnable", &UIDissolve::playOnEnable)
        .Field("unscaledTime", &UIDissolve::unscaledTime)
        .Custom("player", ReadDissolvePlayer);
    // A graphic's colour as clips animate it ("color.r" ... "color.a").
    AnimatedProperties::Register<Graphic>(
        "Graphic", "color.r", [](Graphic& g) { return g.color().r; },
        [](Graphic& g, float v) {
            // The setter takes a whole colour, so a channel is changed by reading the current
            // colour, replacing one component and writing it back. With (1, 0.5, 0.2, 1) and v =
            // 0.3 the result is (0.3, 0.5, 0.2, 1). Reading afresh each time lets the channel
            // curves of one frame build on one another.
            Color c = g.color();
            c.r = v;
            g.SetColor(c);
        });
    AnimatedProperties::Register<Graphic>(
        "Graphic", "color.g", [](Graphic& g) { return g.color().g; },
        [](Graphic& g, float v) {
            Color c = g.color();
            c.g = v;
            g.SetColor(c);
        });
    AnimatedProperties::Register<Graphic>(
        "Graphic", "color.b", [](Graphic& g) { return g.color().b; },
        [](Graphic& g, float v) {
            Color c = g.color();
            c.b = v;
            g.SetColor(c);
        });
    AnimatedProperties::Register<Graphic>(
        "Graphic", "color.a", [](Graphic& g) { return g.color().a; },
        [](Graphic& g, float v) {
            // Alpha is a property of its own, so a clip can fade a graphic and leave its red,
            // green and blue as they are.
            Color c = g.color();
            c.a = v;
            g.SetColor(c);
        });
    return true;
}
}  // namespace

// Makes sure the types are registered. The function-local static runs RegisterAll on the first
// call only, also when several threads arrive together; later calls just return the stored value.
bool UIComponentsRegistered() {
    static const bool done = RegisterAll();
    return done;
}

}  // namespace engine::ui_detail
