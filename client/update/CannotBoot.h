// Content that cannot boot (no Lua game, no loading screen, undecipherable packages): the
// updater and the launch both end the boot this way (GameLaunch::ContentCannotBoot forwards).
#pragma once

#include <string>

namespace client {

// The exit code of a client whose content cannot boot.
inline constexpr int kCannotBootExitCode = 4;

// Logs the cause, shows the notice-tip dialog and quits with kCannotBootExitCode (at once
// when headless, else when the dialog is pressed).
void ContentCannotBoot(const std::string& cause);

}  // namespace client
