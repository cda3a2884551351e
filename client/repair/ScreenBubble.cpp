/*
 * Moves a bubble by touch and ends it at an edge of its parent rectangle. Start sets its scale and
 * place, presses and drags change the local position, and Update compares that position with the
 * edges. bConnectOutLine latches at the first contact: from then on input and Update return at
 * once, and a coroutine reports and hides the bubble. Input also needs bCleanEnable, whereas the
 * edge test does not.
 */
#include "repair/ScreenBubble.h"

#include <algorithm>
#include <cmath>

#include "audio/VibrationController.h"
#include "engine/assets/ComponentFields.h"
#include "engine/core/Random.h"
#include "engine/ui/RectTransformUtility.h"
#include "tween/Shortcuts.h"

namespace client {

using namespace engine;

namespace {
// How long the dissolve at an edge takes before the bubble is hidden.
constexpr float kKillSeconds = 1.5f;
}  // namespace

ScreenBubble::~ScreenBubble() = default;

void ScreenBubble::Awake() {
    bubbleImage = GetComponent<Image>();
    curType = bubbleSprites.empty() ? 0 : Random::Range(0, int(bubbleSprites.size()));
    if (Image* image = bubbleImage.get(); image && !bubbleSprites.empty())
        image->SetSprite(bubbleSprites[size_t(curType)].get());
    uiDissolve = GetComponent<UIDissolve>();
}

void ScreenBubble::Start() {
    targetRectTransform = dynamic_cast<RectTransform*>(transform());
    parentRectTransform = dynamic_cast<RectTransform*>(transform()->parent());
    // The scale works out to 0.64, so the default outSize of 32 becomes 20.48 and shrinks along
    // with the bubble.
    randomScale = 0.5f + 0.14f * 1.0f;
    outSize *= randomScale;
    transform()->SetLocalScale(Vector3(randomScale));
    if (RectTransform* parent = parentRectTransform.get()) {
        Rect r = parent->rect();
        // The margin of 2 * outSize starts the bubble clear of the edge band that Update tests.
        // With outSize 20.48 and a parent from -200 to 200, x lies between -159.04 and 159.04. The
        // parent's sides must exceed 4 * outSize, here 81.92.
        float x = Random::Range(r.xMin() + 2 * outSize, r.xMax() - 2 * outSize);
        float y = Random::Range(r.yMin() + 2 * outSize, r.yMax() - 2 * outSize);
        transform()->SetLocalPosition(Vector3(x, y, 0));
    }
    if (Image* image = bubbleImage.get()) tween::DOFade(image, 1.0f, 1.0f);
}

// Near a corner the first match wins: with d 20.48, a point 15 from the left edge and 5 from the
// top gives LEFT.
int ScreenBubble::CaculeConnectSide(Vector2 p, const Rect& r, float d) {
    if (std::fabs(p.x - r.xMin()) < d) return LEFT;
    if (std::fabs(p.x - r.xMax()) < d) return RIGHT;
    if (std::fabs(p.y - r.yMin()) < d) return BOTTOM;
    if (std::fabs(p.y - r.yMax()) < d) return TOP;
    return NO_EDGE;
}

void ScreenBubble::Update() {
    if (bConnectOutLine) return;
    RectTransform* parent = parentRectTransform.get();
    if (!parent) return;
    Vector3 p = transform()->localPosition();
    int edge = CaculeConnectSide(Vector2(p.x, p.y), parent->rect(), outSize);
    if (edge == NO_EDGE) return;
    // Stops a push still under way, so the bubble dissolves where it touched.
    tween::Kill(transform());
    bConnectOutLine = true;
    if (UIDissolve* d = uiDissolve.get()) {
        d->reverse = false;
        d->SetTarget(1);
        d->SetEffectFactor(0);
        d->duration = kKillSeconds;
        // Edge values index texture2Ds, so its order must be top, bottom, left, right; a list too
        // short for the edge leaves the texture as it is.
        if (size_t(edge) < texture2Ds.size()) d->SetTransitionTexture(texture2Ds[size_t(edge)].get());
        d->Play(true);
    }
    StartCoroutine(HideAfter(kKillSeconds), "HideBubble");
}

Routine ScreenBubble::HideAfter(float seconds) {
    co_await Seconds{seconds};
    HideBubble();
}

// Switches the object off without destroying it, so the film's reference to it stays valid.
void ScreenBubble::HideBubble() {
    onBubbleUpdate.Invoke("BubbleKilled");
    gameObject()->SetActive(false);
}

void ScreenBubble::OnPointerDown(PointerEventData& eventData) {
    if (!bCleanEnable || bConnectOutLine) return;
    RectTransform* parent = parentRectTransform.get();
    Vector2 local;
    if (!parent || !RectTransformUtility::ScreenPointToLocalPointInRectangle(
                       parent, eventData.position, eventData.pressEventCamera(), local))
        return;
    startLocalPos = transform()->localPosition();
    localMousePos = local;
    // Away from the press, at least a share of the rectangle (a press within half a unit of
    // the centre: no move).
    Vector3 away = startLocalPos - Vector3(localMousePos, 0);
    away.z = 0;
    float length = glm::length(away);
    if (length > 0.5f) {
        Rect r = parent->rect();
        // In a 400 by 800 rectangle the least jump is 100: a press 10 from the centre scales
        // `away` by 10, while a press 120 away moves the bubble 120.
        float reach = std::max(length, kPushShare * std::min(r.width, r.height));
        tween::DOLocalMove(transform(), startLocalPos + away * (reach / length), 0.2f)
            ->SetEase(tween::Ease::Linear);
    }
    VibrationController::Instance()->HapticLightImpact();
    onBubbleUpdate.Invoke("BubblePush");
}

void ScreenBubble::OnDrag(PointerEventData& eventData) {
    if (!bCleanEnable || bConnectOutLine) return;
    RectTransform* parent = parentRectTransform.get();
    Vector2 now, before;
    Camera* camera = eventData.pressEventCamera();
    if (!parent ||
        !RectTransformUtility::ScreenPointToLocalPointInRectangle(parent, eventData.position, camera, now) ||
        !RectTransformUtility::ScreenPointToLocalPointInRectangle(
            parent, eventData.position - eventData.delta, camera, before))
        return;
    // A running push would overwrite the position set here. Adding the finger's movement, not its
    // position, keeps the bubble's offset from the finger.
    tween::Kill(transform());
    transform()->SetLocalPosition(transform()->localPosition() + Vector3(now - before, 0));
}

VORNIX_REGISTER_COMPONENT(ScreenBubble, .Describe<ScreenBubble>());

}  // namespace client
