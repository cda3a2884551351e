/*
 * Enciphers text to Base64 and back with DES-CBC. Encrypt pads, runs the cipher and encodes;
 * TryDecrypt undoes these steps in reverse order and gives none at the first one that does not
 * fit, which Decrypt turns into the unchanged input. Both check the key and IV with ValidKey
 * before RunCbc, which relies on that. No state is kept between calls.
 */
#include "framework/DesCipher.h"

#define OPENSSL_SUPPRESS_DEPRECATED  // the low-level DES functions
#include <openssl/des.h>
#include <openssl/evp.h>

#include <cstring>

namespace framework {

namespace {

constexpr size_t kBlock = 8;

bool IsBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Runs DES-CBC over whole blocks; `encrypt` picks the direction.
DesCipher::Bytes RunCbc(const DesCipher::Bytes& in, const std::string& keyText, const DesCipher::Bytes& iv,
                        bool encrypt) {
    DES_cblock key, ivec;
    // Reads exactly 8 bytes from the key text and the IV without checking their length, so
    // ValidKey must have passed.
    std::memcpy(key, keyText.data(), kBlock);
    std::memcpy(ivec, iv.data(), kBlock);
    DES_key_schedule schedule;
    // The unchecked form refuses neither wrong parity bits nor weak keys, so eight ASCII
    // characters can serve as they are.
    DES_set_key_unchecked(&key, &schedule);
    DesCipher::Bytes out(in.size());
    // The call updates ivec as it goes, which is why it works on a copy of the caller's IV.
    DES_ncbc_encrypt(in.data(), out.data(), long(in.size()), &schedule, &ivec,
                     encrypt ? DES_ENCRYPT : DES_DECRYPT);
    // OPENSSL_cleanse is used because a plain memset of a dying local may be optimized away.
    OPENSSL_cleanse(&schedule, sizeof schedule);
    OPENSSL_cleanse(key, sizeof key);
    return out;
}

}  // namespace

bool DesCipher::ValidKey(const std::string& keyText, const Bytes& iv) {
    if (keyText.size() < kBlock || iv.size() != kBlock) return false;
    // The cast matters where char is signed: bytes from 0x80 up would be negative and pass the
    // comparison.
    for (size_t i = 0; i < kBlock; ++i)
        if (static_cast<unsigned char>(keyText[i]) >= 0x80) return false;
    return true;
}

std::string DesCipher::Encrypt(const std::string& text, const std::string& keyText, const Bytes& iv) {
    if (!ValidKey(keyText, iv)) return text;
    Bytes plain(text.begin(), text.end());
    // The pad is 1 to 8 bytes, each holding the count: 5 bytes of text get three 3s, and 8 bytes
    // get a whole block of 8s, so the last byte is a count even for empty text.
    size_t pad = kBlock - plain.size() % kBlock;
    plain.insert(plain.end(), pad, uint8_t(pad));
    return Base64Encode(RunCbc(plain, keyText, iv, true));
}

std::optional<std::string> DesCipher::TryDecrypt(const std::string& text, const std::string& keyText,
                                                 const Bytes& iv) {
    if (!ValidKey(keyText, iv)) return std::nullopt;
    auto data = Base64Decode(text);
    if (!data || data->empty() || data->size() % kBlock != 0) return std::nullopt;
    Bytes plain = RunCbc(*data, keyText, iv, false);
    uint8_t pad = plain.back();
    // With at least one block present, a count of at most 8 keeps the start index below from
    // wrapping.
    if (pad == 0 || pad > kBlock) return std::nullopt;
    for (size_t i = plain.size() - pad; i < plain.size(); ++i)
        if (plain[i] != pad) return std::nullopt;
    return std::string(plain.begin(), plain.end() - pad);
}

std::string DesCipher::Decrypt(const std::string& text, const std::string& keyText, const Bytes& iv) {
    auto plain = TryDecrypt(text, keyText, iv);
    return plain ? *plain : text;
}

// Tests the form only, without a key: a plain "abcdefghijk=" decodes to 8 bytes and passes too.
bool DesCipher::LooksEnciphered(const std::string& text) {
    auto data = Base64Decode(text);
    return data && !data->empty() && data->size() % kBlock == 0;
}

std::optional<DesCipher::Bytes> DesCipher::Base64Decode(const std::string& text) {
    if (text.size() % 4 != 0) return std::nullopt;
    size_t pad = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '=') {
            // Only the last one or two characters may be padding.
            if (i + 2 < text.size() || (i + 1 < text.size() && text[i + 1] != '=')) return std::nullopt;
            ++pad;
        } else if (!IsBase64Char(c) || pad) {
            return std::nullopt;
        }
    }
    Bytes out(text.size() / 4 * 3);
    if (!text.empty() && EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                         int(text.size())) < 0)
        return std::nullopt;
    // EVP_DecodeBlock gives 3 bytes for every 4 characters, padding included: "QQ==" yields 3, and
    // removing the 2 pad bytes leaves 1.
    out.resize(out.size() - pad);
    return out;
}

std::string DesCipher::Base64Encode(const Bytes& bytes) {
    // Rounds up to whole groups of 3, so 4 bytes become 8 characters.
    std::string out((bytes.size() + 2) / 3 * 4, '\0');
    if (!bytes.empty())
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), int(bytes.size()));
    return out;
}

}  // namespace framework
