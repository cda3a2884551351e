// Checking a signed manifest: Ed25519 verification of 1 MiB (and of a manifest the size of
// the sample one) through ContentSignature, with one trusted key and with two (a rotation
// whose signature is made by the second key), next to the SHA-512 pass over the same bytes
// that Ed25519 verification includes.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <stdlib.h>

#include <filesystem>
#include <random>

#include "assets/ContentSignature.h"
#include "engine/platform/FileUtil.h"

namespace {

using client::ContentSignature;

struct Fixture {
    std::vector<uint8_t> bytes;
    ContentSignature one, two;
    std::string signature;

    explicit Fixture(size_t size) : bytes(size) {
        std::mt19937 rng(7);
        for (auto& b : bytes) b = uint8_t(rng());
        char dir[] = "/tmp/vornix-bench-sign-XXXXXX";
        if (!mkdtemp(dir)) std::abort();
        std::string pubs[2];
        for (int i = 0; i < 2; ++i) {
            std::string sub = std::string(dir) + "/" + std::to_string(i), error;
            if (!ContentSignature::GenerateKeyPair(sub, &error)) std::abort();
            pubs[i] = engine::files::ReadText(sub + "/" + ContentSignature::PublicKeyFileName).value_or("");
            if (i == 1) {
                auto signer =
                    ContentSignature::Signer::Load(sub + "/" + ContentSignature::PrivateKeyFileName, &error);
                signature = signer->Sign(bytes) + "\n";
            }
        }
        std::filesystem::remove_all(dir);
        one.AddKeys(pubs[1]);
        two.AddKeys(pubs[0] + pubs[1]);
    }
};

const Fixture& Manifest1MiB() {
    static const Fixture f(1 << 20);
    return f;
}

void Verify(benchmark::State& state, const Fixture& f, const ContentSignature& keys) {
    for (auto _ : state) {
        bool ok = keys.Verify(f.bytes, f.signature);
        if (!ok) state.SkipWithError("the signature does not verify");
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.bytes.size()));
}

void BM_VerifyManifest1MiB(benchmark::State& state) {
    Verify(state, Manifest1MiB(), Manifest1MiB().one);
}
BENCHMARK(BM_VerifyManifest1MiB)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_VerifyManifest1MiBTwoKeys(benchmark::State& state) {
    Verify(state, Manifest1MiB(), Manifest1MiB().two);
}
BENCHMARK(BM_VerifyManifest1MiBTwoKeys)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The sample content's manifest package is about 1 KiB.
void BM_VerifyManifest1KiB(benchmark::State& state) {
    static const Fixture f(1024);
    Verify(state, f, f.one);
}
BENCHMARK(BM_VerifyManifest1KiB)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The reference: SHA-512 of the same 1 MiB (Ed25519 hashes the message with it).
void BM_Sha512_1MiB(benchmark::State& state) {
    const auto& bytes = Manifest1MiB().bytes;
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    for (auto _ : state) {
        EVP_Digest(bytes.data(), bytes.size(), md, &n, EVP_sha512(), nullptr);
        benchmark::DoNotOptimize(md);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_Sha512_1MiB)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
