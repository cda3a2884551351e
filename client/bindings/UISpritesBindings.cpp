// The client's sprite players for the scripts: the state records (SpriteAnimationData,
// SpriteAnimationDataXL, SpriteEffectData), the players that step through them and
// SpriteElement, the pickable scene sprite.
#include <optional>
#include <string>

#include "bindings/Bindings.h"
#include "lua/Class.h"
#include "ui/SpriteAnimation.h"

namespace client::bindings {

using namespace engine;

void RegisterUISprites(lua_State* L) {
    // State records are value copies: change one, then assign the player's whole list.
    lua::Class<SpriteAnimationData>(L, "Game", "SpriteAnimationData")
        .Constructor([] { return SpriteAnimationData{}; })
        .Field("m_stateName", &SpriteAnimationData::m_stateName)
        .Field("m_frameRate", &SpriteAnimationData::m_frameRate)
        .Field("m_isLoop", &SpriteAnimationData::m_isLoop)
        .Field("m_sprites", &SpriteAnimationData::m_sprites)
        .Property("FrameTime", &SpriteAnimationData::FrameTime)
        .Method("InitData", &SpriteAnimationData::InitData)
        .Method("SetFrameRate", &SpriteAnimationData::SetFrameRate);
    lua::Class<SpriteAnimationDataXL>(L, "Game", "SpriteAnimationDataXL")
        .Constructor([] { return SpriteAnimationDataXL{}; })
        .Field("m_stateName", &SpriteAnimationDataXL::m_stateName)
        .Field("m_frameRate", &SpriteAnimationDataXL::m_frameRate)
        .Field("m_sprites", &SpriteAnimationDataXL::m_sprites)
        .Property("FrameTime", &SpriteAnimationDataXL::FrameTime)
        .Method("InitData", &SpriteAnimationDataXL::InitData);
    lua::Class<SpriteEffectData>(L, "Game", "SpriteEffectData")
        .Constructor([] { return SpriteEffectData{}; })
        .Field("m_stateName", &SpriteEffectData::m_stateName)
        .Field("m_frameRate", &SpriteEffectData::m_frameRate)
        .Field("m_isLoop", &SpriteEffectData::m_isLoop)
        .Field("m_defaultSprite", &SpriteEffectData::m_defaultSprite)
        .Field("m_sprites", &SpriteEffectData::m_sprites)
        .Property("FrameTime", &SpriteEffectData::FrameTime)
        .Method("InitData", &SpriteEffectData::InitData)
        .Method("SetFrameRate", &SpriteEffectData::SetFrameRate);
    lua::Class<UISpriteAnimationManager, MonoBehaviour>(L, "Game", "UISpriteAnimationManager")
        .Describe()
        .Method("Play", &UISpriteAnimationManager::Play)
        .Method("Stop", &UISpriteAnimationManager::Stop);
    lua::Class<UISpriteAnimation, MonoBehaviour>(L, "Game", "UISpriteAnimation")
        .Describe()
        .Method("Play", [](UISpriteAnimation& a, const std::string& name,
                           std::optional<int> loop) { a.Play(name, loop.value_or(0)); })
        .Method("Stop", &UISpriteAnimation::Stop);
    lua::Class<UISpriteEffectManager, MonoBehaviour>(L, "Game", "UISpriteEffectManager")
        .Describe()
        .Method("Play", &UISpriteEffectManager::Play)
        .Method("Stop", &UISpriteEffectManager::Stop);
    lua::Class<SpriteElement, MonoBehaviour>(L, "Game", "SpriteElement")
        .Describe()
        .Property("Picked", &SpriteElement::Picked)
        .Field("onMouseClick", &SpriteElement::onMouseClick);
}

}  // namespace client::bindings
