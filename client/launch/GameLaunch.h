// The launch object of the first scene: engine settings, the service singletons, the
// language table, and the boot routine that runs from the first frame to the hand-over
// to the content updater (docs/boot.md).
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/MonoBehaviour.h"
#include "ui/LanguageTable.h"
#include "update/CannotBoot.h"

namespace client {

class AssetbundleUpdater;

class GameLaunch : public engine::MonoBehaviour {
public:
    // The updater (a class only declared here) is bound beside.
    template <class M>
    static void Describe(M& m) {
        m.Static("GetLanguage", [](const std::string& id, std::optional<bool> bArbCheck) {
             return GetLanguage(id, bArbCheck.value_or(true));
         }).Property("bootFinished", &GameLaunch::bootFinished);
    }

    // The language table (ui/LanguageTable.h), by the names the boot, the updater and Lua use.
    static std::string GetLanguage(const std::string& idString, bool bArbCheck) {
        return LanguageTable::GetLanguage(idString, bArbCheck);
    }
    static bool InitLanguageCfg(const std::string& languageXml) {
        return LanguageTable::InitLanguageCfg(languageXml);
    }
    static void ClearLanguageCfg() { LanguageTable::ClearLanguageCfg(); }
    static int defaultLanguageId() { return LanguageTable::defaultLanguageId(); }
    static const std::unordered_map<std::string, std::vector<std::string>>& languageDic() {
        return LanguageTable::languageDic();
    }

    // Builds the first scene: "UIRoot" (canvas) with "LogoLayer", "LaunchLayer" and
    // "UICamera", the event system, and the "GameLaunch" object with this component.
    static void BuildLaunchScene();
    // Content that cannot boot (no Lua game, no loading screen): logs the cause, shows the
    // notice-tip dialog and quits with kCannotBootExitCode (at once when headless, else
    // when the dialog is pressed); update/CannotBoot.h, which the updater uses too.
    static constexpr int kCannotBootExitCode = client::kCannotBootExitCode;
    static void ContentCannotBoot(const std::string& cause) { client::ContentCannotBoot(cause); }

    // The templates (engine::Prefab, or a scene object to copy).
    engine::Ref<engine::Object> launchTemplate;
    engine::Ref<engine::Object> noticeTipTemplate;
    engine::Ref<AssetbundleUpdater> updater;
    engine::Ref<engine::GameObject> logoLayer;

    // The boot routine has reached its last step.
    bool bootFinished() const { return m_bootFinished; }

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Routine Boot();
    engine::Routine InitAppVersion();
    engine::Routine InitPackageName();
    engine::Routine InitLanguageXml();
    engine::Routine InitLaunchTemplate();
    engine::Routine InitNoticeTipTemplate();
    // Instantiates a template under "UIRoot/LaunchLayer", filling the layer.
    static engine::GameObject* InstantiateUnderLaunchLayer(engine::Object* prefab);
    // Loads a scene object template; none when the asset is missing or is no template.
    static engine::Routine LoadTemplate(const std::string& assetPath, engine::Ref<engine::Object>& out);

    bool m_bootFinished = false;
};

}  // namespace client
