// The decoders of the engine's asset types.
#include <nlohmann/json.hpp>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Debug.h"

namespace engine {

void RegisterBuiltinAssetDecoders() {
    AssetDecoders::Register("TextAsset", [](Bytes&& bytes, const AssetDecodeContext&) -> std::unique_ptr<Object> {
        return std::make_unique<TextAsset>(std::move(bytes));
    });
    AssetDecoders::Register("AssetBundleManifest", [](Bytes&& bytes, const AssetDecodeContext& ctx) -> std::unique_ptr<Object> {
        std::string err;
        auto m = AssetBundleManifest::Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &err);
        if (!m) {
            Debug::LogError("AssetBundle " + ctx.bundle.bundleName() + ": the manifest " + ctx.assetPath + " is invalid (" + err + ")");
            return nullptr;
        }
        return std::make_unique<AssetBundleManifest>(std::move(*m));
    });
}

}  // namespace engine
