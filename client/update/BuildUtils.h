// Version texts, the names of the version files and the size texts of the updater.
#pragma once

#include <string>
#include <string_view>

namespace client {

class BuildUtils {
public:
    static constexpr const char* PackageNameFileName = "package_name.bytes";
    static constexpr const char* AppVersionFileName = "app_version.bytes";
    static constexpr const char* ResVersionFileName = "res_version.bytes";
    static constexpr const char* AssetBundlesSizeFileName = "assetbundls_size.bytes";

    // True when `targetVersion` is newer than `sourceVersion`. A version text is three or
    // more "."-separated decimal integers (white space around each allowed); only the
    // first three count. Fewer than three parts: false. A part that does not parse: false
    // and the "parse version error" line.
    static bool CheckIsNewVersion(std::string_view sourceVersion, std::string_view targetVersion);

    // Kilobytes as shown to the player: "1023K", or megabytes with one decimal, "1.5M".
    static std::string KBSizeToString(int kbSize);
};

}  // namespace client
