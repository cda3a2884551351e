/*
 * Plays named sprite sequences on UI images and handles press, drag and click on scene elements.
 * SpritePlayer holds the shared clock: Start indexes the records by state name, PlayState selects
 * one, and Update turns elapsed time into sprite steps. Subclasses decide through Show where a
 * sprite goes and through EndOfPass what happens after the last one. SpriteElement is separate and
 * works from the scale and position it had at Start. The codecs near the end read the state
 * records from object templates.
 */
#include "ui/SpriteAnimation.h"

#include <cmath>

#include "engine/assets/ComponentFields.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "stage/InputUtils.h"
#include "tween/Shortcuts.h"

namespace client {

using namespace engine;

// The time one sprite stays, in units of which FRAME_MASK make a second. A rate of 0 or less gives
// 0, which Update treats as frozen.
int SpriteFrameTime(int frameRate) {
    return frameRate > 0 ? SpritePlayer<SpriteAnimationData>::FRAME_MASK / frameRate : 0;
}

template <class Record>
void SpritePlayer<Record>::Start() {
    m_spreiteAnimationDataDic.clear();
    for (const Record& r : m_spriteAnimationDatas) {
        // The first record of a name wins; later ones are logged and skipped.
        if (m_spreiteAnimationDataDic.count(r.m_stateName)) {
            Debug::Log("有重复的 Animation Data");
            continue;
        }
        // InitData runs on the dictionary's copy; the record in the list stays as it was.
        Record& added = m_spreiteAnimationDataDic[r.m_stateName] = r;
        added.InitData();
    }
    // Looks the state up by name again because clearing the dictionary left the old pointer
    // dangling. It also means a PlayState made before Start takes effect here.
    auto it = m_spreiteAnimationDataDic.find(m_curStateName);
    _curSpriteAnimationData = it == m_spreiteAnimationDataDic.end() ? nullptr : &it->second;
}

// Restarts from the beginning even when the state is already playing. An unknown name leaves a
// null record, and Update then does nothing.
template <class Record>
void SpritePlayer<Record>::PlayState(const std::string& stateName) {
    m_curStateName = stateName;
    _curFrame = 0;
    _curSpriteIndex = 0;
    _isPlay = true;
    auto it = m_spreiteAnimationDataDic.find(stateName);
    _curSpriteAnimationData = it == m_spreiteAnimationDataDic.end() ? nullptr : &it->second;
}

template <class Record>
void SpritePlayer<Record>::Update() {
    const Record* data = _curSpriteAnimationData;
    if (!data || data->m_sprites.empty() || !_isPlay || !HasTarget()) return;
    // A frame time of 0 would keep the loop below running forever, as subtracting it never lowers
    // `_curFrame`. The warning appears once per player, not once per frame.
    if (data->FrameTime() <= 0) {
        if (!m_warnedFrozen) {
            m_warnedFrozen = true;
            Debug::LogWarning("Sprite animation '" + data->m_stateName + "' on '" + gameObject()->name() +
                              "' has the frame rate " + std::to_string(data->m_frameRate) +
                              ": it stays on its current sprite");
        }
        return;
    }
    _curFrame += int(Time::deltaTime() * float(FRAME_MASK));
    // A long frame can pass several sprites, and the rest of the time carries over. With a frame
    // time of 100 and `_curFrame` at 250 the index moves two on and 50 remains; only the second
    // sprite is shown.
    while (_curFrame >= data->FrameTime()) {
        _curFrame -= data->FrameTime();
        if (++_curSpriteIndex >= int(data->m_sprites.size())) {
            _curSpriteIndex = 0;
            // False means the animation has ended, so the first sprite is not shown again and the
            // image keeps what it has.
            if (!EndOfPass()) return;
            // EndOfPass may have called PlayState, which resets the time and index. The new record
            // needs the same checks as above before its first sprite is read.
            if (_curSpriteAnimationData != data) {  // switched state: check the new one
                data = _curSpriteAnimationData;
                if (!data || data->m_sprites.empty() || data->FrameTime() <= 0) return;
            }
        }
        if (_curFrame < data->FrameTime()) Show(data->m_sprites[size_t(_curSpriteIndex)].get());
    }
}

// The template bodies are in this source file, so a new record type needs its own line here to
// link from elsewhere.
template class SpritePlayer<SpriteAnimationData>;
template class SpritePlayer<SpriteAnimationDataXL>;
template class SpritePlayer<SpriteEffectData>;

// UISpriteAnimation.

UISpriteAnimation::~UISpriteAnimation() = default;

void UISpriteAnimation::Start() {
    _targetImage = Ref<Image>(GetComponent<Image>());
    SpritePlayer::Start();
}

// A loop of 1 or more counts passes; 0 or less repeats without end.
void UISpriteAnimation::Play(const std::string& stateName, int loop) {
    PlayState(stateName);
    _nLoop = _nCurLoop = loop;
}

void UISpriteAnimation::Show(Sprite* sprite) {
    if (Image* image = _targetImage.get()) image->SetSprite(sprite);
}

bool UISpriteAnimation::EndOfPass() {
    // With Play(name, 2) the counter goes to 1 after the first pass and to 0 after the second,
    // which starts the default state, looping endlessly. With no default state the current one
    // just goes on.
    if (_nLoop >= 1) {
        --_nCurLoop;
        if (_nCurLoop <= 0 && !m_defaultStateName.empty()) Play(m_defaultStateName, 0);
    }
    return true;
}

// The managers.

template <class Record>
void SpriteListPlayer<Record>::SetAll(Sprite* sprite) {
    for (auto& ref : m_targetImageList)
        if (Image* image = ref.get()) image->SetSprite(sprite);
}

template <class Record>
void SpriteListPlayer<Record>::Show(Sprite* sprite) {
    // A missing sprite leaves the previous picture in place, whereas UISpriteAnimation hands the
    // null to its image.
    if (sprite) SetAll(sprite);
}

template <class Record>
bool SpriteListPlayer<Record>::EndOfPass() {
    if (this->_curSpriteAnimationData->m_isLoop) return true;
    // A state that doesn't loop stops on its last sprite until PlayState sets `_isPlay` again.
    this->_isPlay = false;
    return false;
}

template class SpriteListPlayer<SpriteAnimationData>;
template class SpriteListPlayer<SpriteEffectData>;

UISpriteAnimationManager::~UISpriteAnimationManager() = default;
UISpriteEffectManager::~UISpriteEffectManager() = default;

bool UISpriteEffectManager::EndOfPass() {
    const SpriteEffectData* data = _curSpriteAnimationData;
    if (SpriteListPlayer::EndOfPass()) return true;
    // A finished effect goes to its rest sprite if it has one, else it stays on the last sprite.
    if (Sprite* rest = data->m_defaultSprite.get()) SetAll(rest);
    return false;
}

// SpriteElement.

SpriteElement::SpriteElement(const SpriteElement& o)
    : MonoBehaviour(o), onMouseClick(o.onMouseClick), scaleable(o.scaleable), moveable(o.moveable) {}

SpriteElement::~SpriteElement() = default;

void SpriteElement::Start() {
    startScale = transform()->localScale();
    startPos = transform()->position();
}

void SpriteElement::OnMouseDown() {
    if (InputUtils::OnUI()) return;
    // Scales from startScale, not the current scale, so quick repeated presses don't add up.
    if (scaleable) tween::DOScale(transform(), startScale * 1.1f, 0.2f);
    bPick = true;
}

void SpriteElement::OnMouseDrag() {
    if (!moveable || !bPick) return;
    Camera* cam = Camera::main();
    if (!cam) return;
    Vector2 p = InputUtils::PointerPosition();
    // The depth of the element in front of the camera, so a perspective camera maps too.
    float depth = glm::dot(startPos - cam->transform()->position(), cam->transform()->forward());
    Vector3 world = cam->ScreenToWorldPoint(Vector3(p.x, p.y, depth));
    // Only x and y follow the pointer; z stays at its starting value.
    transform()->SetPosition(Vector3(world.x, world.y, startPos.z));
}

void SpriteElement::OnMouseUp() {
    if (InputUtils::OnUI()) return;
    if (scaleable) tween::DOScale(transform(), startScale, 0.2f);
    if (moveable) transform()->SetPosition(startPos);
    // The pick is read and cleared before the callback, so a click counts only when the press
    // began on this element and the element is back in its idle state by then.
    bool picked = bPick;
    bPick = false;
    if (picked && onMouseClick) {
        auto callback = onMouseClick;
        callback();
    }
}

// Object templates: state records are objects of their fields.

namespace {
// Fills a temporary and moves it to out only when the fields present were read, so a failed read
// leaves out untouched. A missing field keeps its default, and the requires checks skip fields the
// record type doesn't have.
template <class Record>
bool ReadRecord(const TemplateJson& j, const TemplateContext& ctx, Record& out) {
    if (!j.is_object()) return false;
    Record r;
    bool ok = true;
    auto field = [&](const char* name, auto& member) {
        if (auto it = j.find(name); it != j.end())
            ok = ok && FieldCodec<std::remove_reference_t<decltype(member)>>::Read(*it, ctx, member);
    };
    field("m_stateName", r.m_stateName);
    field("m_frameRate", r.m_frameRate);
    field("m_sprites", r.m_sprites);
    if constexpr (requires { r.m_isLoop; }) field("m_isLoop", r.m_isLoop);
    if constexpr (requires { r.m_defaultSprite; }) field("m_defaultSprite", r.m_defaultSprite);
    if (ok) out = std::move(r);
    return ok;
}
}  // namespace

}  // namespace client

namespace engine {
// These specializations must be declared before a use that would instantiate FieldCodec for the
// record types, so they stand ahead of the registrations below.
template <>
struct FieldCodec<client::SpriteAnimationData> {
    static bool Read(const TemplateJson& j, const TemplateContext& c, client::SpriteAnimationData& o) {
        return client::ReadRecord(j, c, o);
    }
};
template <>
struct FieldCodec<client::SpriteAnimationDataXL> {
    static bool Read(const TemplateJson& j, const TemplateContext& c, client::SpriteAnimationDataXL& o) {
        return client::ReadRecord(j, c, o);
    }
};
template <>
struct FieldCodec<client::SpriteEffectData> {
    static bool Read(const TemplateJson& j, const TemplateContext& c, client::SpriteEffectData& o) {
        return client::ReadRecord(j, c, o);
    }
};
}  // namespace engine

namespace client {

VORNIX_REGISTER_COMPONENT(UISpriteAnimation, .Describe<UISpriteAnimation>());
VORNIX_REGISTER_COMPONENT(UISpriteAnimationManager, .Describe<UISpriteAnimationManager>());
VORNIX_REGISTER_COMPONENT(UISpriteEffectManager, .Describe<UISpriteEffectManager>());
VORNIX_REGISTER_COMPONENT(SpriteElement, .Describe<SpriteElement>());

}  // namespace client
