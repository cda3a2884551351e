// The content build behind `vornix-pack build`: turns a content source tree into the
// built-in folder and the server folder (docs/content.md describes the layout, the rules
// file "pack.json" and the outputs).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace client {

struct ContentBuildOptions {
    std::string source;                     // the source tree (holds pack.json)
    std::string out;                        // output root: out/builtin and out/server
    std::string keysFile;                   // AES key file; else the rules' "keys", else the environment
    std::optional<std::string> appVersion;  // overrides the source's version files
    std::optional<std::string> resVersion;
    std::optional<std::string> channel;    // Test, Quillo or BetaTest: names the manifest package
    std::optional<std::string> serverUrl;  // written to AssetBundleServerUrl.txt
    // Ed25519 private keys (PEM): the manifest package and the version files get
    // "<file>.sig" beside them, one signature line per key, and the built-in
    // "content_keys.pub" gets the keys' public halves.
    std::vector<std::string> signKeys;
    // Further public key files (key lines) for the built-in "content_keys.pub".
    std::vector<std::string> publicKeys;
    // Called before each package is written: (index from 1, count, package name).
    std::function<void(int, int, const std::string&)> progress;
};

struct ContentBuildResult {
    bool ok = false;
    std::string error;  // "<file>: <what is wrong>" when !ok
    // "<file>: <field>: <what is wrong>" per model that could not be imported (left out; the
    // build goes on without it).
    std::vector<std::string> warnings;
    std::vector<std::string> packages;  // package names, as the manifest lists them
    std::string manifestName;
    size_t assetCount = 0;
    size_t totalBytes = 0;
};

ContentBuildResult BuildContent(const ContentBuildOptions& options);

// A content source read in place, for running straight from it: the packages, asset paths
// and references the packer would give the same tree, with nothing packed or signed.
struct ContentSourceAsset {
    std::string path;                           // asset path, below Assets/AssetsPackage/
    std::string type;                           // "TextAsset", "Prefab", "Texture2D", ...
    std::string package;                        // package name
    std::string file;                           // the source file (the model, for assets imported from one)
    std::optional<std::vector<uint8_t>> bytes;  // made when read (imported models), else the file's
};
struct ContentSourcePackage {
    std::string name;
    std::vector<std::string> deps, allDeps;  // direct and all packages it depends on
    std::vector<size_t> assets;              // indexes into ContentSourceView::assets
};
struct ContentSourceView {
    bool ok = false;
    std::string error;                           // "<file>: <what is wrong>" when !ok
    std::string builtinFolder;                   // the source's built-in folder (the rules' "builtin")
    std::string assetsRoot;                      // the source's Assets/AssetsPackage folder
    std::vector<ContentSourcePackage> packages;  // by name
    std::vector<ContentSourceAsset> assets;      // by package, then path
    std::string pathMapText;                     // the asset path mapping as packed ("package,path" lines)
    std::vector<std::string> warnings;           // models left out, as the packer warns of them

    const ContentSourcePackage* Find(const std::string& package) const;
};
ContentSourceView ReadContentSource(const std::string& source);
// Builds a package of the view in memory from its files as they are now (never
// enciphered); none, with `error` set, when a file cannot be read.
std::optional<std::vector<uint8_t>> PackSourcePackage(const ContentSourceView& view,
                                                      const std::string& package,
                                                      std::string* error = nullptr);
// The manifest package of the view, named `manifestName` (its packages carry no hashes).
std::optional<std::vector<uint8_t>> PackSourceManifest(const ContentSourceView& view,
                                                       const std::string& manifestName);

}  // namespace client
