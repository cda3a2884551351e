// The client's UI toolkit for the scripts: ArabicUtilities (right-to-left and Persian texts on
// labels), TextEffect, CustomScrollRect, UIRootScript, UIUtils, SceneFadeInOut and GuideMask;
// UIListenerBindings.cpp binds EventTriggerListener, UISpritesBindings.cpp the sprite players.
#include <optional>
#include <string>

#include "bindings/Bindings.h"
#include "engine/ui/Text.h"
#include "lua/Class.h"
#include "ui/ArabicUtilities.h"
#include "ui/CustomScrollRect.h"
#include "ui/GuideMask.h"
#include "ui/SceneFadeInOut.h"
#include "ui/TextEffect.h"
#include "ui/UIRootScript.h"
#include "ui/UIUtils.h"

namespace client::bindings {

namespace {

using namespace engine;

// Passes each component's engine base as the second template argument; UIUtils is bound without
// one. Apart from GuideMask, which gets extra members here, a class shows scripts what its own
// Describe lists, so a new member belongs there.
void RegisterToolkit(lua_State* L) {
    lua::Class<TextEffect, UIBehaviour>(L, "Game", "TextEffect").Describe();
    lua::Enum(L, "Game", "GradientType", kGradientTypeNames);

    lua::Class<CustomScrollRect, ScrollRect>(L, "Game", "CustomScrollRect").Describe();

    lua::Class<UIRootScript, MonoBehaviour>(L, "Game", "UIRootScript").Describe();

    lua::Class<UIUtils>(L, "Game", "UIUtils").Describe();

    lua::Class<SceneFadeInOut, MonoBehaviour>(L, "Game", "SceneFadeInOut").Describe();

    lua::Class<EventPenetrate, UIBehaviour>(L, "Game", "EventPenetrate").Describe();
    // GetTargetCenter needs Overloads because both forms, with and without an x, y pair, share one
    // Lua name. The two properties after it have a getter and no setter, so scripts can only read
    // them.
    lua::Class<GuideMask, MonoBehaviour>(L, "Game", "GuideMask")
        .Describe()
        .Method("GetTargetCenter",
                lua::Overloads([](GuideMask& g, RectTransform* r) { return g.GetTargetCenter(r); },
                               [](GuideMask& g, RectTransform* r, float x, float y) {
                                   return g.GetTargetCenter(r, x, y);
                               }))
        // The hole material's "_Origin" and "_MaskType".
        .Property("origin",
                  [](const GuideMask& g) {
                      // The reference is tested first because GetVector through an empty one would
                      // dereference null; without a material, scripts read a zero vector.
                      return g._materia.get() ? g._materia->GetVector("_Origin") : Vector4(0);
                  })
        .Property("maskType", [](const GuideMask& g) {
            // Same guard as origin, so a 0 can also mean that there is no material.
            return g._materia.get() ? g._materia->GetFloat("_MaskType") : 0.0f;
        });
}

}  // namespace

void RegisterUI(lua_State* L) {
    RegisterToolkit(L);
    lua::Class<ArabicUtilities>(L, "Game", "ArabicUtilities").Describe();
}

}  // namespace client::bindings
