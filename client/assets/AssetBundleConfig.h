// Fixed names of the content packages, and the package naming rule.
#pragma once

#include <string>

namespace client {

class AssetBundleConfig {
public:
    static inline const std::string AssetBundlesFolderName = "AssetBundles";
    static inline const std::string AssetBundleSuffix = ".assetbundle";
    static inline const std::string AssetsFolderName = "AssetsPackage";
    static inline const std::string AssetsPathMapFileName = "AssetsMap.bytes";
    static inline const std::string AssetBundleServerUrlFileName = "AssetBundleServerUrl.txt";
    static inline const std::string StartLanguageFileName = "slanguage.xml";
    static inline const std::string CommonMapPattren = ",";
    // Names kept for completeness; the client never reads these files.
    static inline const std::string VariantsMapFileName = "VariantsMap.bytes";
    static inline const std::string AssetBundleServerConfigFileName = "AssetBundleServerConfig.bytes";
    static inline const std::string ChannelFolderName = "Channel";
    static inline const std::string LocalSvrAppPath = "Editor/AssetBundle/LocalServer/AssetBundleServer.exe";

    // "Assets/AssetsPackage/" (the project folder of every packaged asset).
    static std::string AssetsPackageRoot() { return "Assets/" + AssetsFolderName + "/"; }

    // The package name of a project folder or file: the path below
    // "Assets/AssetsPackage/" (or the path itself when it does not start with "Assets/"),
    // without spaces, every "." replaced by "_", ".assetbundle" appended, lower-cased.
    // "Assets/AssetsPackage/Lua" and "Lua" give "lua.assetbundle";
    // "AssetsMap.bytes" gives "assetsmap_bytes.assetbundle".
    static std::string AssetBundleName(const std::string& projectPath);
};

}  // namespace client
