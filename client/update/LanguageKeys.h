// Keys of the boot and updater texts in the language table (slanguage.xml).
#pragma once

namespace client::LanguageKeys {

inline constexpr const char* Checking = "10001";           // status while checking and downloading
inline constexpr const char* DownloadProgress = "10002";   // prefix of the progress text
inline constexpr const char* EnteringGame = "10003";       // status when the game starts
inline constexpr const char* NetworkErrorTitle = "10004";  // the network-error dialog
inline constexpr const char* NetworkErrorText = "10005";
inline constexpr const char* NetworkErrorButton = "10006";
inline constexpr const char* SizePromptTitle = "10007";  // the size prompt
inline constexpr const char* SizePromptText = "10008";   // {0}: the size text
inline constexpr const char* SizePromptButton = "10009";
inline constexpr const char* RetryingStatus = "10010";    // status between download passes; {0}: seconds
inline constexpr const char* CannotStartTitle = "10011";  // the dialog of content that cannot boot
inline constexpr const char* CannotStartText = "10012";
inline constexpr const char* DamagedDownloadTitle = "10013";  // a download that keeps failing its check
inline constexpr const char* DamagedDownloadText = "10014";

}  // namespace client::LanguageKeys
