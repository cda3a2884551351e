// Chip replacement: swipe the back cover off, tap each broken chip so that the hand lifts
// it into the chip box, then tap each good chip and its place on the board so that the hand
// lays it in. Progress goes to the scripts as callback words (docs/repair.md).
#pragma once

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Routine.h"
#include "repair/PartReplacementModule.h"

namespace client {

class PhoneChipModule : public PartReplacementModule {
public:
    // The module's Lua members (its callback and step: bindings/RepairBindings.cpp).
    template <class M>
    static void Describe(M& m) {
        m.Enum("ModuleStep", kModuleStepNames)
            .Method("ReadyPhoneChips", &PhoneChipModule::ReadyPhoneChips)
            .Method("ReadyPickUp", &PhoneChipModule::ReadyPickUp);
    }

    PhoneChipModule() : PartReplacementModule("PhoneChipModule", {-5, 1.2f, 2}, {-0.75f, 1.2f, 2}) {}
    PhoneChipModule(const PhoneChipModule&) = default;
    ~PhoneChipModule() override;

    void ReadyPhoneChips(bool bBackOff, const std::vector<std::string>& chipNames,
                         const std::string& normalTexture);
    void ReadyPickUp(const std::string& handPath, const std::string& chipboxPath);

    std::vector<engine::Ref<engine::Transform>> m_phoneChips;
    std::vector<engine::Ref<engine::GameObject>> m_goodChips;
    std::vector<engine::Ref<engine::GameObject>> m_putInBoxs;
    std::vector<int> m_pickUpIdxs;
    std::vector<int> m_putInIdxs;
    int m_chipidx = 0;
    int m_goodidx = 0;
    std::vector<std::string> m_chipNames;

protected:
    void OnDestroy() override;

private:
    // The index of the chip tapped this frame, by name ("Good_" taken out of a good chip's),
    // unless it is in `done`; -1 when none.
    int TappedChip(bool good, const std::vector<int>& done) const;
    void AddPutInBox(engine::Transform* chip, int idx);
    void PutChipInBox();
    void ShowGoodChips();
    void MoveChipBoxOut();
    int GetPickUpIdx() const;
    int GetPutInIdx() const;
    void PickUpShow();
    void PickBackShow();
    void StartPutInShow();
    engine::Routine PutInShow() override;
    void BackOff() override;
    void UpdatePickUp() override;
    void UpdatePickBack() override;
    void UpdatePutIn() override;
};

}  // namespace client
