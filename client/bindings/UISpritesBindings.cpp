// The client's sprite players for the scripts: the state records (SpriteAnimationData,
// SpriteAnimationDataXL, SpriteEffectData), the players that step through them and
// SpriteElement, the pickable scene sprite.
#include "bindings/Bindings.h"
#include "lua/Class.h"
#include "ui/SpriteAnimation.h"

namespace client::bindings {

using namespace engine;

void RegisterUISprites(lua_State* L) {
    // State records are value copies: change one, then assign the player's whole list.
    lua::Class<SpriteAnimationData>(L, "Game", "SpriteAnimationData").Describe();
    lua::Class<SpriteAnimationDataXL>(L, "Game", "SpriteAnimationDataXL").Describe();
    lua::Class<SpriteEffectData>(L, "Game", "SpriteEffectData").Describe();
    lua::Class<UISpriteAnimationManager, MonoBehaviour>(L, "Game", "UISpriteAnimationManager").Describe();
    lua::Class<UISpriteAnimation, MonoBehaviour>(L, "Game", "UISpriteAnimation").Describe();
    lua::Class<UISpriteEffectManager, MonoBehaviour>(L, "Game", "UISpriteEffectManager").Describe();
    // The click callback is no template field.
    lua::Class<SpriteElement, MonoBehaviour>(L, "Game", "SpriteElement")
        .Describe()
        .Field("onMouseClick", &SpriteElement::onMouseClick);
}

}  // namespace client::bindings
