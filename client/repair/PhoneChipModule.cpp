/*
 * Replaces several chips in two rounds, one chip at a time: broken chips go into the box, then
 * good ones go onto the board. A chip is known by its index in m_chipNames, which also selects its
 * entry in m_phoneChips, m_goodChips and m_putInBoxs. ReadyPhoneChips fills these lists,
 * ReadyPickUp brings in the hand and the box, and MoveChipBoxOut separates the rounds. Taps are
 * matched by object name, and m_pickUpIdxs and m_putInIdxs record which chips are done. The hand's
 * animations run as chains of tweens that read m_chipidx or m_goodidx late, so those must hold
 * still until a chain ends.
 */
#include "repair/PhoneChipModule.h"

#include <algorithm>

#include "engine/assets/ComponentFields.h"
#include "engine/physics/Collider.h"
#include "repair/LuaModule.h"
#include "tween/Shortcuts.h"

namespace client {

using namespace engine;

namespace {

bool Contains(const std::vector<int>& v, int x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

// The first index from 0 not in `done`, plus 1; 0 when every index is done.
int FirstOpen(size_t count, const std::vector<int>& done) {
    // With three chips and `done` holding 0 and 2, index 1 is open and the result is 2.
    for (int i = 0; i < int(count); ++i)
        if (!Contains(done, i)) return i + 1;
    return 0;
}

void RemoveAll(std::string& s, std::string_view what) {
    // The search restarts from the front after each erase and ends because the string shrinks.
    // `what` must not be empty: find would keep returning 0 and nothing would be erased.
    for (size_t at; (at = s.find(what)) != std::string::npos;) s.erase(at, what.size());
}

}  // namespace

PhoneChipModule::~PhoneChipModule() = default;

void PhoneChipModule::OnDestroy() {
    PartReplacementModule::OnDestroy();
    m_putInBoxs.clear();
}

void PhoneChipModule::ReadyPhoneChips(bool bBackOff, const std::vector<std::string>& chipNames,
                                      const std::string& normalTexture) {
    // All chips are collected before anything is changed, so one missing name ends the call with
    // no boxes or copies made.
    std::vector<Transform*> chips;
    for (const std::string& name : chipNames) {
        Transform* chip = Child("ReadyPhoneChips", name);
        if (!chip) return;
        chips.push_back(chip);
    }
    Texture* texture = normalTexture.empty() ? nullptr : LoadTexture("ReadyPhoneChips", normalTexture);
    m_chipNames = chipNames;
    for (size_t i = 0; i < chips.size(); ++i) {
        Transform* chip = chips[i];
        m_phoneChips.emplace_back(chip);
        // The place is marked now, while the broken chip still sits on the board; later the chip
        // moves into the box.
        AddPutInBox(chip, int(i));
        EnsureMeshCollider(chip->gameObject(), true);
        GameObject* good = Copy(chip->gameObject(), ToolParent());
        // The loop runs over its own list, because destroying a child changes the parent's
        // children.
        std::vector<Transform*> children = good->transform()->children();
        for (Transform* c : children) DestroyImmediate(c->gameObject());
        // The prefix keeps a good chip from matching in the pick-up round, and TappedChip strips
        // it in the put-in round.
        good->SetName("Good_" + chipNames[i]);
        SetMainTexture(good, texture);
        good->SetActive(false);
        m_goodChips.emplace_back(good);
    }
    WaitForBackOff(bBackOff);
}

void PhoneChipModule::AddPutInBox(Transform* chip, int idx) {
    // Names count from 1, so index 0 becomes "PutInBox1"; UpdatePutIn and StartPutInShow build the
    // same name.
    GameObject* box = AddTapBox("PutInBox" + std::to_string(idx + 1), chip->parent(), chip->position());
    // The box stays off until ShowGoodChips, so it can't take a tap meant for the broken chip in
    // the same place.
    box->SetActive(false);
    m_putInBoxs.emplace_back(box);
}

void PhoneChipModule::BackOff() {
    TakeBackOff(nullptr);
}

void PhoneChipModule::ReadyPickUp(const std::string& handPath, const std::string& chipboxPath) {
    GameObject* box = BringInHandAndBox(handPath, chipboxPath);
    if (!box) return;
    tween::DOLocalMoveX(box->transform(), 0, 0.5f)->OnComplete(Alive([this] {
        m_step = PICKUP_STEP;
        // The scripts first get the number of the next chip, counted from 1, and then the word
        // that the round is ready.
        LuaCallBack(GetPickUpIdx());
        LuaCallBack("ReadyPickUpOK");
    }));
}

int PhoneChipModule::GetPickUpIdx() const {
    return FirstOpen(m_chipNames.size(), m_pickUpIdxs);
}
int PhoneChipModule::GetPutInIdx() const {
    return FirstOpen(m_chipNames.size(), m_putInIdxs);
}

int PhoneChipModule::TappedChip(bool good, const std::vector<int>& done) const {
    std::string name = TappedName();
    if (name.empty()) return -1;
    // With chips "a" and "b", tapping "Good_b" gives "b" and index 1. Without the strip the name
    // would not be found. Chip names must not contain "Good_" themselves, as all occurrences are
    // removed.
    if (good) RemoveAll(name, "Good_");
    auto it = std::find(m_chipNames.begin(), m_chipNames.end(), name);
    if (it == m_chipNames.end()) return -1;
    int idx = int(it - m_chipNames.begin());
    return Contains(done, idx) ? -1 : idx;
}

void PhoneChipModule::UpdatePickUp() {
    int idx = TappedChip(false, m_pickUpIdxs);
    if (idx < 0) return;
    m_chipidx = idx;
    LuaCallBack("PickUpOK");
    PickUpShow();
}

void PhoneChipModule::PickUpShow() {
    // The step changes before the animation starts, so that another tap can't replace m_chipidx
    // while the callbacks below still use it.
    m_step = WAIT_STEP;
    Transform* chip =
        size_t(m_chipidx) < m_phoneChips.size() ? m_phoneChips[size_t(m_chipidx)].get() : nullptr;
    Transform* hand = m_hand ? m_hand->transform() : nullptr;
    if (!chip || !hand)
        return LogMissing("PickUpShow", "object", chip ? "hand" : m_chipNames[size_t(m_chipidx)]);
    GrabAndLift(
        [this] { return m_phoneChips[size_t(m_chipidx)].get(); },
        [this] {
            // The hand and the box are fetched again because either may have been destroyed since
            // the lift began.
            Transform* hand = m_hand ? m_hand->transform() : nullptr;
            if (!hand || !m_chipbox) return;
            Vector3 box = m_chipbox->transform()->position();
            // Only x and z come from the box; the height stays that of m_handPosition.
            tween::DOLocalMove(hand, Vector3(box.x, m_handPosition.y, box.z), 0.5f)->OnComplete(Alive([this] {
                Play(m_handAnimator, "idle1");
                PutChipInBox();
                if (!m_hand) return;
                tween::DOMove(m_hand->transform(), m_handPosition, 0.5f)
                    ->SetDelay(0.5f)
                    ->OnComplete(Alive([this] {
                        // The chip is recorded before GetPickUpIdx runs, otherwise the same chip
                        // would be offered again.
                        m_pickUpIdxs.push_back(m_chipidx);
                        // The finished chip is reported counted from 0, the next one from 1: after
                        // index 0 of three, the scripts get 0, then 2, then "ReadyPickUpOK".
                        LuaCallBack(m_chipidx);
                        if (m_pickUpIdxs.size() >= m_goodChips.size()) {
                            MoveChipBoxOut();
                        } else {
                            m_step = PICKUP_STEP;
                            LuaCallBack(GetPickUpIdx());
                            LuaCallBack("ReadyPickUpOK");
                        }
                    }));
            }));
        });
}

void PhoneChipModule::PutChipInBox() {
    Transform* chip = m_phoneChips[size_t(m_chipidx)].get();
    if (!chip || !m_chipbox) return;
    // As a child of the box, the chip leaves with it in MoveChipBoxOut.
    chip->SetParent(m_chipbox->transform(), true);
    chip->gameObject()->AddComponent<Rigidbody>();
}

void PhoneChipModule::MoveChipBoxOut() {
    Transform* box = m_chipbox ? m_chipbox->transform() : nullptr;
    if (!box) return LogMissing("MoveChipBoxOut", "object", "chip box");
    // The contents are swapped at the far end of the slide, and the same box then returns with the
    // good chips.
    tween::DOLocalMoveX(box, -5, 0.5f)->OnComplete(Alive([this] {
        ShowGoodChips();
        if (!m_chipbox) return;
        tween::DOLocalMoveX(m_chipbox->transform(), 0, 0.5f)->OnComplete(Alive([this] {
            m_step = PICKBACK_STEP;
            LuaCallBack(GetPutInIdx());
            LuaCallBack("ReadyPickBack");
        }));
    }));
}

void PhoneChipModule::ShowGoodChips() {
    size_t n = m_goodChips.size();
    // The chips lie in a row with index 1 at x = 0. For three, a is -0.4 and x is -0.4, 0 and 0.4;
    // for two, a is -0.6 and x is -0.6 and 0. A single chip lies at 0.
    float a = n >= 2 ? -1.2f / float(n) : 0.0f;
    for (size_t i = 0; i < n; ++i) {
        if (i < m_phoneChips.size())
            if (Transform* broken = m_phoneChips[i].get()) Destroy(broken->gameObject());
        if (GameObject* good = m_goodChips[i].get(); good && m_chipbox) {
            good->transform()->SetParent(m_chipbox->transform(), false);
            good->transform()->SetLocalPosition(Vector3(a * (1.0f - float(i)), 0.2f, 0));
            good->transform()->SetLocalEulerAngles(Vector3(90, -180, 90));
            good->SetActive(true);
        }
        // The places on the board become tappable now that the broken chips are being removed.
        if (GameObject* box = m_putInBoxs[i].get()) box->SetActive(true);
    }
    m_phoneChips.clear();
}

void PhoneChipModule::UpdatePickBack() {
    int idx = TappedChip(true, m_putInIdxs);
    if (idx < 0) return;
    m_goodidx = idx;
    LuaCallBack("PickBackOK");
    PickBackShow();
}

void PhoneChipModule::PickBackShow() {
    // The chip is looked up by index when the animation needs it, so one destroyed in the meantime
    // comes back as null.
    PickBackGood([this] { return m_goodChips[size_t(m_goodidx)].get(); },
                 "Good_" + m_chipNames[size_t(m_goodidx)]);
}

void PhoneChipModule::UpdatePutIn() {
    std::string name = TappedName();
    // Only the place belonging to the chip in hand counts: for m_goodidx 1 that is "PutInBox2",
    // and a tap on another place is ignored.
    if (name.empty() || name != "PutInBox" + std::to_string(m_goodidx + 1)) return;
    LuaCallBack("PutInOK");
    StartPutInShow();
}

void PhoneChipModule::StartPutInShow() {
    MoveHandToPutIn(m_putInBoxs[size_t(m_goodidx)].get(), "PutInBox" + std::to_string(m_goodidx + 1));
}

Routine PhoneChipModule::PutInShow() {
    return LayGoodIn([this] { return m_goodChips[size_t(m_goodidx)].get(); },
                     [this] { return m_putInBoxs[size_t(m_goodidx)].get(); }, nullptr,
                     [this] {
                         // Recording comes first because both the size test and GetPutInIdx depend
                         // on it.
                         m_putInIdxs.push_back(m_goodidx);
                         // The used place goes away, but its entry stays in the list so that the
                         // later indexes don't shift.
                         if (GameObject* box = m_putInBoxs[size_t(m_goodidx)].get()) Destroy(box);
                         if (m_putInIdxs.size() < m_goodChips.size()) {
                             m_step = PICKBACK_STEP;
                             LuaCallBack(GetPutInIdx());
                             LuaCallBack("ReadyPickBack");
                         } else {
                             // "PutInShowOK" does not wait for this slide; the box is still
                             // leaving when the scripts get the word.
                             if (m_chipbox) tween::DOLocalMoveX(m_chipbox->transform(), -5, 0.5f);
                             LuaCallBack("PutInShowOK");
                         }
                     });
}

VORNIX_REGISTER_COMPONENT(PhoneChipModule, .Field("m_step", &PhoneChipModule::m_step));
VORNIX_LUA_MODULE(PhoneChipModule);

}  // namespace client
