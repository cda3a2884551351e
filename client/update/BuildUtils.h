// Version texts, the names of the version files and the size texts of the updater.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace client {

class BuildUtils {
public:
    template <class M>
    static void Describe(M& m) {
        m.Constant("PackageNameFileName", std::string(PackageNameFileName))
            .Constant("AppVersionFileName", std::string(AppVersionFileName))
            .Constant("ResVersionFileName", std::string(ResVersionFileName))
            .Constant("AssetBundlesSizeFileName", std::string(AssetBundlesSizeFileName))
            .Static("CheckIsNewVersion",
                    [](const std::string& source, const std::string& target) {
                        return CheckIsNewVersion(source, target);
                    })
            .Static("KBSizeToString", [](int kb) { return KBSizeToString(kb); });
    }

    static constexpr const char* PackageNameFileName = "package_name.bytes";
    static constexpr const char* AppVersionFileName = "app_version.bytes";
    static constexpr const char* ResVersionFileName = "res_version.bytes";
    static constexpr const char* AssetBundlesSizeFileName = "assetbundls_size.bytes";

    // True when `targetVersion` is newer than `sourceVersion`. A version text is three or
    // more "."-separated decimal integers (white space around each allowed); only the
    // first three count. Fewer than three parts: false. A part that does not parse: false
    // and the "parse version error" line.
    static bool CheckIsNewVersion(std::string_view sourceVersion, std::string_view targetVersion);

    // A text that can be recorded as a version: at most 256 characters, three or more
    // "."-separated parts of which the first three are decimal integers (white space
    // around each allowed); further parts are ignored.
    static bool IsVersionText(std::string_view text);

    // Kilobytes as shown to the player: "1023K", or megabytes with one decimal, "1.5M".
    static std::string KBSizeToString(int kbSize);

    // The server's size file "assetbundls_size.bytes": "name,size" lines, sizes in
    // kilobytes. Empty lines ("line empty!"), lines without a comma ("line split err : ")
    // and names that are no safe package name are skipped with one error line; a size
    // that is not an integer ("size TryParse err : ") counts as 0; a repeated name keeps
    // its first size.
    static std::unordered_map<std::string, int> ParseAssetBundlesSize(std::string_view text);

    // A package name that stays inside the "AssetBundles" folder: not empty, not absolute,
    // no backslash, no NUL, no "." or ".." path part and no empty path part.
    static bool IsSafePackageName(std::string_view name);
};

}  // namespace client
