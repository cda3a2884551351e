/*
 * Ends a boot that cannot go on: the cause goes to the log, the player sees only the general text
 * from the language table.
 */
#include "update/CannotBoot.h"

#include "engine/core/Time.h"
#include "framework/Logger.h"
#include "framework/NoticeTip.h"
#include "ui/LanguageTable.h"
#include "update/LanguageKeys.h"

namespace client {

void ContentCannotBoot(const std::string& cause) {
    framework::Logger::LogError("The game cannot start: " + cause);
    auto text = [](const char* key) { return LanguageTable::GetLanguage(key, true); };
    framework::NoticeTip::Instance()->ShowOneButtonTip(
        text(LanguageKeys::CannotStartTitle), text(LanguageKeys::CannotStartText),
        text(LanguageKeys::SizePromptButton), [] { engine::Application::Quit(kCannotBootExitCode); });
    // With no display nobody can press the button that would quit.
    if (engine::Application::isHeadless()) engine::Application::Quit(kCannotBootExitCode);
}

}  // namespace client
