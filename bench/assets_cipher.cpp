// Opening an enciphered byte package: decipher (AES-256-CBC) and index, for a 32 MiB
// package, next to a plain OpenSSL EVP decipher of the same bytes in 16 KiB blocks (what
// `openssl speed -evp aes-256-cbc -decrypt -bytes 16384` measures).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <random>

#include "assets/CryptorUtils.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/PackageFormat.h"

namespace {

const char* kKey = "MDEyMzQ1Njc4OWFiY2RlZjAxMjM0NTY3ODlhYmNkZWY=";
const char* kIv = "ZmVkY2JhOTg3NjU0MzIxMA==";

// A package of 32 stored entries of 1 MiB each (like scripts that do not compress much).
const client::CryptorUtils::Bytes& Ciphertext() {
    static const client::CryptorUtils::Bytes c = [] {
        engine::package::PackageWriter w("big.assetbundle");
        std::mt19937 rng(42);
        for (int i = 0; i < 32; ++i) {
            engine::Bytes b(1 << 20);
            for (auto& x : b) x = uint8_t(rng());
            w.Add("Assets/AssetsPackage/Lua/chunk" + std::to_string(i) + ".lua.bytes", "TextAsset",
                  std::move(b), false);
        }
        return client::CryptorUtils::EncryptBytes(*w.Build(), kKey, kIv);
    }();
    return c;
}

void BM_OpenEncipheredPackage32MiB(benchmark::State& state) {
    const auto& cipher = Ciphertext();
    for (auto _ : state) {
        state.PauseTiming();
        client::CryptorUtils::Bytes buf = cipher;  // as it arrives from the file or the network
        state.ResumeTiming();
        client::CryptorUtils::DecryptInPlace(buf, kKey, kIv);
        engine::AssetBundle* b = engine::AssetBundle::LoadFromMemory(std::move(buf));
        benchmark::DoNotOptimize(b);
        state.PauseTiming();
        if (b) b->Unload(true);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(cipher.size()));
}
BENCHMARK(BM_OpenEncipheredPackage32MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: EVP AES-256-CBC decipher of the same bytes, 16 KiB per call.
void BM_EvpDecrypt16KiBBlocks(benchmark::State& state) {
    const auto& cipher = Ciphertext();
    client::CryptorUtils::Bytes key, iv, out(16384 + 32);
    client::CryptorUtils::Base64Decode(kKey, key);
    client::CryptorUtils::Base64Decode(kIv, iv);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), iv.data());
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        for (size_t off = 0; off < cipher.size(); off += 16384) {
            int n = int(std::min<size_t>(16384, cipher.size() - off)), outl = 0;
            EVP_DecryptUpdate(ctx, out.data(), &outl, cipher.data() + off, n);
        }
        benchmark::DoNotOptimize(out.data());
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(cipher.size()));
}
BENCHMARK(BM_EvpDecrypt16KiBBlocks)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
