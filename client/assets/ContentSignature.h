// Ed25519 signatures of content files (OpenSSL EVP).
//
// A signature file "<file>.sig" holds one Base64 signature (64 bytes) per line of the
// file's exact bytes; several lines let a file carry the signatures of several keys while
// keys are rotated. The built-in folder's "content_keys.pub" holds the public keys this
// build trusts, one Base64 raw Ed25519 key (32 bytes) per line ('#' starts a comment
// line); a file verifies when one of its signatures verifies with one of the keys.
//
// The private key is a PKCS#8 PEM file, written by GenerateKeyPair with mode 0600.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

typedef struct evp_pkey_st EVP_PKEY;

namespace client {

class ContentSignature {
public:
    static constexpr const char* KeysFileName = "content_keys.pub";
    static constexpr const char* SignatureSuffix = ".sig";
    static constexpr const char* PrivateKeyFileName = "content_sign.key";
    static constexpr const char* PublicKeyFileName = "content_sign.pub";

    // The keys of `builtinRoot`/content_keys.pub (none when the file is missing). A line
    // that is not a key is skipped with one error line.
    static ContentSignature FromBuiltinFolder(const std::string& builtinRoot);
    // Adds the keys of a key-file text; false (and `error` names the line) when a line
    // is not a key, and then no key is added.
    bool AddKeys(std::string_view text, std::string* error = nullptr);
    // The key lines of a key-file text (trimmed, without comments and blank lines); none,
    // with `error` naming the line, when a line is not a key.
    static std::optional<std::vector<std::string>> KeyLines(std::string_view text,
                                                            std::string* error = nullptr);

    bool HasKeys() const { return !m_keys.empty(); }
    size_t keyCount() const { return m_keys.size(); }
    // Whether one signature line of `signatureFile` verifies `bytes` with one of the keys.
    bool Verify(std::span<const uint8_t> bytes, std::string_view signatureFile) const;
    bool Verify(std::string_view bytes, std::string_view signatureFile) const {
        return Verify(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), signatureFile);
    }

    // Writes a new key pair to `outDir`: content_sign.key (mode 0600) and
    // content_sign.pub (one key line). Refuses to overwrite either; false with `error`.
    static bool GenerateKeyPair(const std::string& outDir, std::string* error);

    // A private key for signing.
    class Signer {
    public:
        // Reads a PEM private key; none (with `error`, about the file) when it is not an
        // Ed25519 key.
        static std::optional<Signer> Load(const std::string& file, std::string* error);
        // One signature line (Base64, no line break) of `bytes`.
        std::string Sign(std::span<const uint8_t> bytes) const;
        // The public key as a key-file line (Base64, no line break).
        std::string PublicKeyLine() const;

    private:
        std::shared_ptr<EVP_PKEY> m_key;
    };

private:
    // A trusted key: its raw bytes, and the OpenSSL key made from them at its first
    // verification (a run that verifies nothing never starts OpenSSL's key handling).
    struct Key;
    std::vector<std::shared_ptr<Key>> m_keys;
};

}  // namespace client
