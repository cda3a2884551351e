// The DES text cipher of the save files: UTF-8 text, DES-CBC with PKCS#7 padding, written as
// standard Base64 with padding. The key is the first 8 bytes of a key text (ASCII, at least
// 8 characters; the rest is not used), the IV 8 bytes. Both are deployment settings.
//
// Neither direction fails outwardly: on any error (a key or IV of the wrong size, a text
// that is not Base64, a wrong padding) the input comes back unchanged and nothing is logged.
// Built on OpenSSL's low-level DES functions, which OpenSSL 3 keeps in the default library
// (the EVP DES ciphers would need the legacy provider loaded).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace framework {

class DesCipher {
public:
    using Bytes = std::vector<uint8_t>;

    // The Base64 form of the enciphered text, or `text` itself when the key or IV is unusable.
    static std::string Encrypt(const std::string& text, const std::string& keyText, const Bytes& iv);
    // The deciphered text, or `text` itself when it does not decipher.
    static std::string Decrypt(const std::string& text, const std::string& keyText, const Bytes& iv);
    // The deciphered text, or none when it does not decipher (for callers that must tell a
    // plain text from one that fails).
    static std::optional<std::string> TryDecrypt(const std::string& text, const std::string& keyText,
                                                 const Bytes& iv);
    // Whether `text` has the enciphered form: Base64 of a whole number of 8-byte blocks.
    static bool LooksEnciphered(const std::string& text);
    // Whether a key text and IV can be used (at least 8 ASCII characters; 8 bytes).
    static bool ValidKey(const std::string& keyText, const Bytes& iv);

    // Strict standard Base64 (padding required, no white space); none when malformed.
    static std::optional<Bytes> Base64Decode(const std::string& text);
    static std::string Base64Encode(const Bytes& bytes);
};

}  // namespace framework
