// Frame-by-frame animation of UI images: named states, each a list of sprites at a fixed
// frame rate, switched by name. Three players share one timing scheme:
//   UISpriteAnimation         the image on its own object; a state plays a number of passes,
//                             then falls back to the default state
//   UISpriteAnimationManager  a list of images in step; a state loops or stops on its last sprite
//   UISpriteEffectManager     as the manager; a non-looping effect may end on a rest sprite
// Each frame the play time grows by the frame's whole milliseconds; every full frame time
// steps the sprite index (a catch-up shows only its last sprite). A state whose frame time
// is 0 or less (a rate of 0 or below, or above 1000) does not advance: the player freezes
// on its current sprite and warns once.
//
// SpriteElement is a pickable 2D scene sprite that swells when pressed, follows the finger
// and springs back.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/MonoBehaviour.h"
#include "engine/physics/MouseEvents.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"

namespace client {

using SpriteList = std::vector<engine::Ref<engine::Sprite>>;

// The frame time of a rate: 1000 / rate in whole milliseconds, 0 for a rate of 0 or below.
int SpriteFrameTime(int frameRate);

struct SpriteAnimationData {
    std::string m_stateName;
    int m_frameRate = 60;
    bool m_isLoop = true;
    SpriteList m_sprites;
    int _frameTime = 0;

    int FrameTime() const { return _frameTime; }
    void InitData() { _frameTime = SpriteFrameTime(m_frameRate); }
    void SetFrameRate(int frameRate) {
        m_frameRate = frameRate;
        InitData();
    }

    template <class M>
    static void Describe(M& m) {
        m.Constructor([] { return SpriteAnimationData{}; })
            .Field("m_stateName", &SpriteAnimationData::m_stateName)
            .Field("m_frameRate", &SpriteAnimationData::m_frameRate)
            .Field("m_isLoop", &SpriteAnimationData::m_isLoop)
            .Field("m_sprites", &SpriteAnimationData::m_sprites)
            .Property("FrameTime", &SpriteAnimationData::FrameTime)
            .Method("InitData", &SpriteAnimationData::InitData)
            .Method("SetFrameRate", &SpriteAnimationData::SetFrameRate);
    }
};

struct SpriteAnimationDataXL {
    std::string m_stateName;
    int m_frameRate = 60;
    SpriteList m_sprites;
    int _frameTime = 0;

    int FrameTime() const { return _frameTime; }
    void InitData() { _frameTime = SpriteFrameTime(m_frameRate); }

    template <class M>
    static void Describe(M& m) {
        m.Constructor([] { return SpriteAnimationDataXL{}; })
            .Field("m_stateName", &SpriteAnimationDataXL::m_stateName)
            .Field("m_frameRate", &SpriteAnimationDataXL::m_frameRate)
            .Field("m_sprites", &SpriteAnimationDataXL::m_sprites)
            .Property("FrameTime", &SpriteAnimationDataXL::FrameTime)
            .Method("InitData", &SpriteAnimationDataXL::InitData);
    }
};

struct SpriteEffectData {
    std::string m_stateName;
    int m_frameRate = 60;
    bool m_isLoop = true;
    engine::Ref<engine::Sprite> m_defaultSprite;
    SpriteList m_sprites;
    int _frameTime = 0;

    int FrameTime() const { return _frameTime; }
    void InitData() { _frameTime = SpriteFrameTime(m_frameRate); }
    void SetFrameRate(int frameRate) {
        m_frameRate = frameRate;
        InitData();
    }

    template <class M>
    static void Describe(M& m) {
        m.Constructor([] { return SpriteEffectData{}; })
            .Field("m_stateName", &SpriteEffectData::m_stateName)
            .Field("m_frameRate", &SpriteEffectData::m_frameRate)
            .Field("m_isLoop", &SpriteEffectData::m_isLoop)
            .Field("m_defaultSprite", &SpriteEffectData::m_defaultSprite)
            .Field("m_sprites", &SpriteEffectData::m_sprites)
            .Property("FrameTime", &SpriteEffectData::FrameTime)
            .Method("InitData", &SpriteEffectData::InitData)
            .Method("SetFrameRate", &SpriteEffectData::SetFrameRate);
    }
};

// The timing and the state table the three players share.
template <class Record>
class SpritePlayer : public engine::MonoBehaviour {
public:
    static constexpr int FRAME_MASK = 1000;

    SpritePlayer() = default;
    // A copy builds its own state table on its first frame.
    SpritePlayer(const SpritePlayer& o)
        : MonoBehaviour(o),
          m_curStateName(o.m_curStateName),
          m_spriteAnimationDatas(o.m_spriteAnimationDatas),
          _curFrame(o._curFrame),
          _curSpriteIndex(o._curSpriteIndex),
          _isPlay(o._isPlay) {}

    void Stop() { _isPlay = false; }
    // The current state's record, or none.
    const Record* currentData() const { return _curSpriteAnimationData; }

    std::string m_curStateName;
    std::vector<Record> m_spriteAnimationDatas;
    int _curFrame = 0;
    int _curSpriteIndex = 0;
    bool _isPlay = true;

protected:
    void Start() override;
    void Update() override;
    void PlayState(const std::string& stateName);

    // Whether the player has something to drive now.
    virtual bool HasTarget() const = 0;
    virtual void Show(engine::Sprite* sprite) = 0;
    // The pass ended (the index is back at 0); false stops this frame's advance.
    virtual bool EndOfPass() = 0;

    std::map<std::string, Record> m_spreiteAnimationDataDic;
    const Record* _curSpriteAnimationData = nullptr;

private:
    bool m_warnedFrozen = false;
};

class UISpriteAnimation : public SpritePlayer<SpriteAnimationDataXL> {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Field("m_curStateName", &UISpriteAnimation::m_curStateName)
            .Field("m_defaultStateName", &UISpriteAnimation::m_defaultStateName)
            .Field("m_spriteAnimationDatas", &UISpriteAnimation::m_spriteAnimationDatas)
            .Method("Play", [](UISpriteAnimation& a, const std::string& name,
                               std::optional<int> loop) { a.Play(name, loop.value_or(0)); })
            .Method("Stop", &UISpriteAnimation::Stop);
    }

    UISpriteAnimation() = default;
    UISpriteAnimation(const UISpriteAnimation& o) = default;
    ~UISpriteAnimation() override;

    // `loop` passes, then the default state (endless); 0 or less plays endlessly.
    void Play(const std::string& stateName, int loop);

    std::string m_defaultStateName;
    int _nLoop = 0;
    int _nCurLoop = 0;
    engine::Ref<engine::Image> _targetImage;

protected:
    void Start() override;
    bool HasTarget() const override { return _targetImage.get() != nullptr; }
    void Show(engine::Sprite* sprite) override;
    bool EndOfPass() override;
};

// The shared part of the two managers: a list of images set in step.
template <class Record>
class SpriteListPlayer : public SpritePlayer<Record> {
public:
    // The members object templates and Lua share (engine/assets/ComponentRegistry.h).
    template <class M>
    static void Describe(M& m) {
        m.Field("m_curStateName", &SpriteListPlayer::m_curStateName)
            .Field("m_targetImageList", &SpriteListPlayer::m_targetImageList)
            .Field("m_spriteAnimationDatas", &SpriteListPlayer::m_spriteAnimationDatas)
            .Method("Play", &SpriteListPlayer::Play)
            .Method("Stop", &SpriteListPlayer::Stop);
    }

    void Play(const std::string& stateName) { this->PlayState(stateName); }
    std::vector<engine::Ref<engine::Image>> m_targetImageList;

protected:
    bool HasTarget() const override { return this->gameObject()->activeInHierarchy(); }
    void Show(engine::Sprite* sprite) override;
    bool EndOfPass() override;
    void OnCloned(const engine::CloneMap& map) override {
        for (auto& image : m_targetImageList) map.Remap(image);
    }
    void SetAll(engine::Sprite* sprite);
};

class UISpriteAnimationManager : public SpriteListPlayer<SpriteAnimationData> {
public:
    UISpriteAnimationManager() = default;
    UISpriteAnimationManager(const UISpriteAnimationManager& o) = default;
    ~UISpriteAnimationManager() override;
};

class UISpriteEffectManager : public SpriteListPlayer<SpriteEffectData> {
public:
    UISpriteEffectManager() = default;
    UISpriteEffectManager(const UISpriteEffectManager& o) = default;
    ~UISpriteEffectManager() override;

protected:
    bool EndOfPass() override;
};

class SpriteElement : public engine::MonoBehaviour, public engine::IMouseEventHandler {
public:
    template <class M>
    static void Describe(M& m) {
        m.Field("scaleable", &SpriteElement::scaleable)
            .Field("moveable", &SpriteElement::moveable)
            .Property("Picked", &SpriteElement::Picked);
    }

    SpriteElement() = default;
    SpriteElement(const SpriteElement& o);
    ~SpriteElement() override;

    bool Picked() const { return bPick; }

    std::function<void()> onMouseClick;
    bool scaleable = true;
    bool moveable = true;
    engine::Vector3 startScale{1, 1, 1};
    engine::Vector3 startPos{0, 0, 0};
    bool bPick = false;

    void OnMouseDown() override;
    void OnMouseDrag() override;
    void OnMouseUp() override;

protected:
    void Start() override;
};

}  // namespace client
