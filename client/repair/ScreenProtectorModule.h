// Laying a glass screen protector: the film slides in from the side, then follows finger 0 over
// the phone while an outline shows red, snaps into place (the outline pulses green) once it
// lies within 0.1 of the anchor "Phone_glassfilm", and on PutDownGlassFilm is lowered onto
// the screen, dissolves and gets three bubbles (docs/repair.md).
#pragma once

#include <array>
#include <string>
#include <utility>

#include "engine/ui/Image.h"
#include "repair/PhoneGlassFilm.h"
#include "repair/RepairModule.h"

namespace client {

class ScreenProtectorModule : public RepairModule {
public:
    enum ModuleStep { START_STEP = 0, PUTIN_STEP = 1, PUTINOK_STEP = 2, END_STEP = 3 };
    static constexpr std::pair<const char*, ModuleStep> kModuleStepNames[] = {
        {"START_STEP", START_STEP},
        {"PUTIN_STEP", PUTIN_STEP},
        {"PUTINOK_STEP", PUTINOK_STEP},
        {"END_STEP", END_STEP},
    };

    // The module's Lua members (its callback and step: bindings/RepairBindings.cpp).
    template <class M>
    static void Describe(M& m) {
        m.Enum("ModuleStep", kModuleStepNames)
            .Method("ReadyGlassFilm", &ScreenProtectorModule::ReadyGlassFilm)
            .Method("PutDownGlassFilm", &ScreenProtectorModule::PutDownGlassFilm)
            .Property("m_phoneGlassFilm", [](ScreenProtectorModule& c) { return c.m_phoneGlassFilm.get(); })
            .Property("m_outlineImage", [](ScreenProtectorModule& c) { return c.m_outlineImage.get(); })
            .Property("m_outlineCanvas", [](ScreenProtectorModule& c) { return c.m_outlineCanvas.get(); });
    }
    // How far (local x and y) the film may lie from its place and still snap.
    static constexpr float PUTIN_DISTANCE = 0.1f;
    static constexpr int BUBBLE_COUNT = 3;

    ScreenProtectorModule() : RepairModule("ScreenProtectorModule") {}
    ScreenProtectorModule(const ScreenProtectorModule&) = default;
    ~ScreenProtectorModule() override;

    void ReadyGlassFilm(const std::string& glassFilmPath, const std::string& outlinePath, float width,
                        float height);
    void PutDownGlassFilm(const std::string& bubblePath);

    engine::Ref<PhoneGlassFilm> m_phoneGlassFilm;
    engine::Ref<engine::GameObject> m_outlineCanvas;
    engine::Ref<engine::Image> m_outlineImage;
    engine::Ref<engine::Transform> m_glassFilmTrans;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool InitGlassFilm(const std::string& glassFilmPath);
    void InitOutlineCanvas(const std::string& outlinePath, float width, float height);
    void UpdatePutIn();
    void PutInOK();
    void ReadyCleanBubbles(const std::string& bubblePath);
};

}  // namespace client
