// AES-256-CBC with PKCS#7 padding for the enciphered byte packages. Keys and IVs are
// Base64 texts (44 characters for the 32-byte key, 24 for the 16-byte IV). An enciphered
// file is the bare ciphertext. Cipher errors (bad Base64, wrong key or IV length, bad
// padding) are raised as CryptorError.
//
// The client's pair (AES_KEY, AES_IV) is deployment data: it is read by LoadKeys() from
// the environment (VORNIX_AES_KEY, VORNIX_AES_IV) or from the key file, and never
// compiled in. The key file is JSON: {"AES_KEY": "...", "AES_IV": "...", ...}; its path
// is $VORNIX_KEY_FILE, else the client setting "keyFile" (relative to the built-in
// folder), else "keys.json" in the built-in folder.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace client {

struct CryptorError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class CryptorUtils {
public:
    // The key and IV stay in C++: scripts pass the ones they use. Base64Decode (nil for text
    // that is not Base64) is bound beside.
    template <class M>
    static void Describe(M& m) {
        m.Static("Decrypt", &CryptorUtils::Decrypt)
            .Static("EncryptBytes", &CryptorUtils::EncryptBytes)
            .Static("Base64Encode", &CryptorUtils::Base64Encode);
    }

    using Bytes = std::vector<uint8_t>;

    static Bytes Decrypt(const Bytes& src, const std::string& key, const std::string& iv);
    static Bytes EncryptBytes(const Bytes& src, const std::string& key, const std::string& iv);
    // Enciphers the file srcFile into dstFile. A missing or empty source logs
    // "Read file <srcFile> failed." and writes nothing.
    static void Encrypt(const std::string& srcFile, const std::string& dstFile, const std::string& key,
                        const std::string& iv);

    // Deciphers `buf` in place (no second buffer); the plaintext replaces it.
    static void DecryptInPlace(Bytes& buf, const std::string& key, const std::string& iv);

    // The client's key and IV (empty until LoadKeys found them).
    static inline std::string AES_KEY;
    static inline std::string AES_IV;

    // Reads AES_KEY and AES_IV from the environment or the key file (see above). Returns
    // false, with one error line, when none is found. `keyFile` overrides the lookup.
    static bool LoadKeys(const std::string& keyFile = {});
    // Loads the keys once if they are not set yet; true when both are set.
    static bool EnsureKeys();
    // The key file LoadKeys reads by default.
    static std::string DefaultKeyFile();
    // One value of a key file ("AES_KEY", "DES_KEY", ...), empty when absent.
    static std::string ReadKeyFileValue(const std::string& keyFile, const std::string& name);

    // Base64 helpers (strict: padding required, no white space).
    static bool Base64Decode(const std::string& text, Bytes& out);
    static std::string Base64Encode(const Bytes& bytes);

    // The SHA-256 of `bytes` as 64 lower-case hex digits (the hash the manifest lists).
    static std::string Sha256Hex(std::span<const uint8_t> bytes);
};

}  // namespace client
