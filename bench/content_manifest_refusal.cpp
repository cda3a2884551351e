// An unsigned server manifest of 200,000 entries: a build with keys refuses it by its
// signature before it reads it; reading it (opening the package and parsing the manifest,
// what a refusal used to cost) is the reference. `maxrss_growth_MiB` is how far the
// process's peak resident size grew during the benchmark; the refusal runs first.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>

#include "assets/ContentSignature.h"
#include "assets/CryptorUtils.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/PackageFormat.h"
#include "engine/platform/FileUtil.h"
#include "framework/ContentManifest.h"

namespace {

constexpr int kEntries = 200000;

struct Fixture {
    std::vector<uint8_t> package;
    client::ContentSignature keys;
    std::string signature;  // a well-formed signature line no trusted key made

    Fixture() {
        engine::AssetBundleManifest m;
        const std::string hash(64, 'a');
        for (int i = 0; i < kEntries; ++i)
            m.Add({"extra/p" + std::to_string(i) + ".assetbundle",
                   hash,
                   {"shared.assetbundle"},
                   {"shared.assetbundle"}});
        const std::string json = m.ToJson();
        engine::package::PackageWriter w("Quillo");
        w.Add("AssetBundleManifest", "AssetBundleManifest", std::vector<uint8_t>(json.begin(), json.end()));
        package = *w.Build();
        char dir[] = "/tmp/vornix-bench-refusal-XXXXXX";
        if (!mkdtemp(dir)) std::abort();
        std::string error;
        if (!client::ContentSignature::GenerateKeyPair(dir, &error)) std::abort();
        keys.AddKeys(
            engine::files::ReadText(std::string(dir) + "/" + client::ContentSignature::PublicKeyFileName)
                .value_or(""));
        std::filesystem::remove_all(dir);
        signature = client::CryptorUtils::Base64Encode(client::CryptorUtils::Bytes(64, 7)) + "\n";
    }
};

const Fixture& Get() {
    static const Fixture f;
    return f;
}

double MaxRssMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

void BM_RefuseUnsignedManifest200k(benchmark::State& state) {
    const Fixture& f = Get();
    const double before = MaxRssMiB();
    for (auto _ : state) {
        bool ok = f.keys.Verify(f.package, f.signature);
        if (ok) state.SkipWithError("a signature no key made verifies");
        benchmark::DoNotOptimize(ok);
    }
    state.counters["package_MiB"] = double(f.package.size()) / (1 << 20);
    state.counters["maxrss_growth_MiB"] = MaxRssMiB() - before;
}
BENCHMARK(BM_RefuseUnsignedManifest200k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadManifest200k(benchmark::State& state) {
    const Fixture& f = Get();
    const double before = MaxRssMiB();
    for (auto _ : state) {
        engine::AssetBundle* b = engine::AssetBundle::LoadFromMemory(f.package, "Quillo");
        framework::ContentManifest m("Quillo");
        const bool loaded = m.LoadFromAssetbundle(b);
        if (b) b->Unload(true);
        if (!loaded || m.BundleCount() != size_t(kEntries)) state.SkipWithError("the manifest does not read");
    }
    state.counters["maxrss_growth_MiB"] = MaxRssMiB() - before;
}
BENCHMARK(BM_ReadManifest200k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
