// The content build behind `vornix-pack build`: turns a content source tree into the
// built-in folder and the server folder (docs/content.md describes the layout, the rules
// file "pack.json" and the outputs).
#pragma once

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
    std::optional<std::string> channel;     // Test, Quillo or BetaTest: names the manifest package
    std::optional<std::string> serverUrl;   // written to AssetBundleServerUrl.txt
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
    std::string error;                  // "<file>: <what is wrong>" when !ok
    // "<file>: <field>: <what is wrong>" per model that could not be imported (left out; the
    // build goes on without it).
    std::vector<std::string> warnings;
    std::vector<std::string> packages;  // package names, as the manifest lists them
    std::string manifestName;
    size_t assetCount = 0;
    size_t totalBytes = 0;
};

ContentBuildResult BuildContent(const ContentBuildOptions& options);

}  // namespace client
