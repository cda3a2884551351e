/*
 * Takes a film object from its slide-in to its resting place with tweens and one polled step.
 * ReadyGlassFilm creates the film and then its outline; the end of the slide-in sets m_step to
 * PUTIN_STEP, and only from then on does Update compare positions. UpdatePutIn hands over to
 * PutInOK, which leaves that step and reports "PutInOK" to Lua. PutDownGlassFilm then chains the
 * lowering, the bubbles and the "PutDownOK" report through tween completions.
 */
#include "repair/ScreenProtectorModule.h"

#include <cmath>

#include "engine/assets/ComponentFields.h"
#include "engine/assets/Prefab.h"
#include "repair/LuaModule.h"
#include "tween/Shortcuts.h"

namespace client {

using namespace engine;

namespace {
const Color kGreen(0, 1, 0, 1);
const Color kRed(1, 0, 0, 1);
}  // namespace

ScreenProtectorModule::~ScreenProtectorModule() = default;

void ScreenProtectorModule::Awake() {
    m_glassFilmTrans = transform()->Find("Phone_glassfilm");
}

void ScreenProtectorModule::OnDestroy() {
    // An outline is still here when the module goes away before the film has snapped; otherwise
    // PutInOK has destroyed it and cleared the reference after the pulse.
    if (GameObject* outline = m_outlineCanvas.get()) Destroy(outline);
    m_outlineCanvas.Reset();
}

void ScreenProtectorModule::Update() {
    if (m_step == PUTIN_STEP) UpdatePutIn();
}

void ScreenProtectorModule::ReadyGlassFilm(const std::string& glassFilmPath, const std::string& outlinePath,
                                           float width, float height) {
    // A missing anchor or film template ends the setup, since an outline alone would have nothing
    // to guide. A missing outline, in contrast, leaves the film usable.
    if (!InitGlassFilm(glassFilmPath)) return;
    InitOutlineCanvas(outlinePath, width, height);
}

bool ScreenProtectorModule::InitGlassFilm(const std::string& glassFilmPath) {
    Transform* anchor = m_glassFilmTrans.get();
    if (!anchor) {
        LogMissing("ReadyGlassFilm", "child", "Phone_glassfilm");
        return false;
    }
    Object* tmpl = Template("ReadyGlassFilm", glassFilmPath);
    if (!tmpl) return false;
    // A film under an inactive anchor could be neither seen nor dragged.
    anchor->gameObject()->SetActive(true);
    GameObject* film = Copy(tmpl, anchor);
    m_phoneGlassFilm = film->AddComponent<PhoneGlassFilm>();
    film->transform()->SetLocalPosition(Vector3(-5, -1.5f, 0.25f));
    // Dragging and the position test both start when the half-second slide ends, so the film
    // cannot snap while it is still sliding in. The film is looked up again because it may be gone
    // by then.
    tween::DOMoveX(film->transform(), -0.5f, 0.5f)->OnComplete(Alive([this] {
        PhoneGlassFilm* f = m_phoneGlassFilm.get();
        if (!f) return;
        f->EnableFingerMove(true);
        m_step = PUTIN_STEP;
    }));
    return true;
}

void ScreenProtectorModule::InitOutlineCanvas(const std::string& outlinePath, float width, float height) {
    Object* tmpl = Template("ReadyGlassFilm", outlinePath);
    if (!tmpl) return;
    GameObject* canvas = Copy(tmpl, transform());
    m_outlineCanvas = canvas;
    Transform* image = canvas->transform()->Find("Image");
    if (!image) return LogMissing("ReadyGlassFilm", "child", "Image");
    if (auto* rt = dynamic_cast<RectTransform*>(image)) rt->SetSizeDelta(Vector2(width, height));
    m_outlineImage = image->gameObject()->GetComponent<Image>();
}

void ScreenProtectorModule::UpdatePutIn() {
    PhoneGlassFilm* film = m_phoneGlassFilm.get();
    Transform* anchor = m_glassFilmTrans.get();
    if (!film || !anchor) return;
    Vector3 at = film->transform()->localPosition();
    Vector3 place = anchor->localPosition();
    // Each axis is tested on its own, so the zone is a square: offsets of 0.09 in both x and y
    // pass, although the straight distance is about 0.13.
    bool inPlace = std::fabs(at.x - place.x) <= PUTIN_DISTANCE && std::fabs(at.y - place.y) <= PUTIN_DISTANCE;
    Image* outline = m_outlineImage.get();
    if (inPlace) {
        if (outline && Color(outline->color()) == kGreen) return;
        if (outline) outline->SetColor(kGreen);
        PutInOK();
    } else if (outline && Color(outline->color()) != kRed) {
        outline->SetColor(kRed);
    }
}

void ScreenProtectorModule::PutInOK() {
    // Leaving PUTIN_STEP first keeps Update from snapping the film again while the outline pulses.
    m_step = PUTINOK_STEP;
    PhoneGlassFilm* film = m_phoneGlassFilm.get();
    film->EnableFingerMove(false);
    film->ActiveScreenCanvas(true);
    Vector3 anchorAt = m_glassFilmTrans->position();
    Transform* t = film->transform();
    // Only x and z come from the anchor; the film keeps its height until PutDownGlassFilm moves it
    // to the anchor's full position.
    t->SetPosition(Vector3(anchorAt.x, t->position().y, anchorAt.z));
    auto done = Alive([this] {
        if (GameObject* outline = m_outlineCanvas.get()) Destroy(outline);
        m_outlineCanvas.Reset();
        LuaCallBack("PutInOK");
    });
    Image* outline = m_outlineImage.get();
    if (!outline) return done();
    // Two yoyo loops of 0.2 s grow the outline to 1.1 and shrink it back, so done runs after 0.4
    // s.
    tween::DOScale(outline->transform(), 1.1f, 0.2f)->SetLoops(2, tween::LoopType::Yoyo)->OnComplete(done);
}

void ScreenProtectorModule::PutDownGlassFilm(const std::string& bubblePath) {
    PhoneGlassFilm* film = m_phoneGlassFilm.get();
    Transform* anchor = m_glassFilmTrans.get();
    if (!film || !anchor)
        return LogMissing("PutDownGlassFilm", "object", film ? "Phone_glassfilm" : "glass film");
    Vector3 at = anchor->position();
    Ref<PhoneGlassFilm> f(film);
    // The scaling takes half as long as the move below, so the dissolve starts while the film is
    // still on its way down.
    tween::DOScale(film->transform(), 1.0f, 0.5f)->OnComplete([f] {
        if (f) f->PlayDissolve();
    });
    tween::DOMove(film->transform(), at, 1.0f)->OnComplete(Alive([this, bubblePath] {
        ReadyCleanBubbles(bubblePath);
    }));
}

void ScreenProtectorModule::ReadyCleanBubbles(const std::string& bubblePath) {
    PhoneGlassFilm* film = m_phoneGlassFilm.get();
    if (!film) return LogMissing("ReadyCleanBubbles", "object", "glass film");
    if (!bubblePath.empty()) {
        for (int i = 0; i < BUBBLE_COUNT; ++i) film->CreateBubble(bubblePath);
        film->ActiveBubbleCanvas(true);
    }
    // PutDownGlassFilm has already brought the film to scale 1, so this tween serves as a 1.5 s
    // wait before Lua hears "PutDownOK".
    tween::DOScale(film->transform(), 1.0f, 1.5f)->OnComplete(Alive([this] { LuaCallBack("PutDownOK"); }));
}

VORNIX_REGISTER_COMPONENT(ScreenProtectorModule, .Field("m_step", &ScreenProtectorModule::m_step));
VORNIX_LUA_MODULE(ScreenProtectorModule);

}  // namespace client
