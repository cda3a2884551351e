/*
 * Enciphers and deciphers byte buffers and files with AES-256-CBC, finds the key pair for them,
 * and adds Base64 and SHA-256 helpers. Decrypt copies its input for DecryptInPlace, which picks a
 * route by size: DecryptSmall up to 64 KiB, above that a context from MakeCtx driven by Run.
 * EncryptBytes takes the context route at any size. The cipher functions get key and IV as Base64
 * arguments and don't look at the static pair AES_KEY and AES_IV, so a caller that means to pass
 * that pair has to call EnsureKeys or LoadKeys first. Cipher errors are thrown, while key loading
 * logs and returns false.
 */
#include "assets/CryptorUtils.h"

// Small cipher texts are deciphered with OpenSSL's AES functions without EVP (declared
// deprecated in OpenSSL 3): EVP's first cipher look-up builds the table of every cipher of
// the provider, which costs more than deciphering a package of scripts and keeps megabytes
// of the library resident.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/aes.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/ClientSettings.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/platform/FileUtil.h"

namespace client {

namespace {

// Ties the context to its owner, so that the throws in MakeCtx, Run and DecryptInPlace release it
// as well as the normal return.
struct CtxDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter>;

CtxPtr MakeCtx(bool encrypt, const std::string& key, const std::string& iv) {
    CryptorUtils::Bytes k, v;
    if (!CryptorUtils::Base64Decode(key, k)) throw CryptorError("AES key is not Base64");
    if (!CryptorUtils::Base64Decode(iv, v)) throw CryptorError("AES IV is not Base64");
    // EVP takes bare pointers and reads 32 and 16 bytes whatever the vectors hold, so both lengths
    // must be proved before the init call.
    if (k.size() != 32) throw CryptorError("AES key must be 32 bytes, got " + std::to_string(k.size()));
    if (v.size() != 16) throw CryptorError("AES IV must be 16 bytes, got " + std::to_string(v.size()));
    CtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw CryptorError("out of memory");
    int ok = encrypt ? EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, k.data(), v.data())
                     : EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, k.data(), v.data());
    // The context holds its own expanded key by now. Wiping comes before the result is tested, so
    // the throw below doesn't skip it.
    OPENSSL_cleanse(k.data(), k.size());
    if (ok != 1) throw CryptorError("AES initialisation failed");
    return ctx;
}

// Runs `in` (len bytes) through the cipher into `out`, which may equal `in`; returns the
// output length. `out` needs len + 16 bytes when enciphering, len when deciphering.
size_t Run(EVP_CIPHER_CTX* ctx, bool encrypt, const uint8_t* in, size_t len, uint8_t* out) {
    size_t total = 0;
    const size_t chunk = size_t(1) << 30;  // EVP lengths are int
    while (len > 0) {
        int n = int(std::min(len, chunk)), outl = 0;
        int ok = encrypt ? EVP_EncryptUpdate(ctx, out + total, &outl, in, n)
                         : EVP_DecryptUpdate(ctx, out + total, &outl, in, n);
        if (ok != 1) throw CryptorError("AES transform failed");
        total += size_t(outl);
        in += n;
        len -= size_t(n);
    }
    // Enciphering writes the padded last block here: 20 bytes give 16 from the update and 16 from
    // this call. Deciphering holds the last block back until this call, which checks its padding
    // and returns only the bytes before it.
    int fin = 0;
    int ok =
        encrypt ? EVP_EncryptFinal_ex(ctx, out + total, &fin) : EVP_DecryptFinal_ex(ctx, out + total, &fin);
    if (ok != 1)
        throw CryptorError(encrypt ? "AES finalisation failed" : "bad padding (wrong key or damaged data)");
    return total + size_t(fin);
}

}  // namespace

CryptorUtils::Bytes CryptorUtils::Decrypt(const Bytes& src, const std::string& key, const std::string& iv) {
    // Both routes write the plaintext over their input, so src can stay const only because a copy
    // is worked on.
    Bytes out(src);
    DecryptInPlace(out, key, iv);
    return out;
}

namespace {

// Up to this size the AES functions without EVP decipher faster than EVP starts (they lack
// its hardware AES, so larger texts go through EVP).
constexpr size_t kSmallCipherText = 64 * 1024;

// Key, IV and length errors are thrown while buf is still untouched. A padding error comes after
// deciphering, when buf already holds the garbled result at full length, so a caller must not use
// buf after a throw.
void DecryptSmall(CryptorUtils::Bytes& buf, const std::string& key, const std::string& iv) {
    CryptorUtils::Bytes k, v;
    if (!CryptorUtils::Base64Decode(key, k)) throw CryptorError("AES key is not Base64");
    if (!CryptorUtils::Base64Decode(iv, v)) throw CryptorError("AES IV is not Base64");
    if (k.size() != 32) throw CryptorError("AES key must be 32 bytes, got " + std::to_string(k.size()));
    if (v.size() != 16) throw CryptorError("AES IV must be 16 bytes, got " + std::to_string(v.size()));
    AES_KEY schedule;
    // This function reports success as 0, unlike the EVP calls in MakeCtx, which report it as 1.
    const int ok = AES_set_decrypt_key(k.data(), 256, &schedule);
    OPENSSL_cleanse(k.data(), k.size());
    if (ok != 0) throw CryptorError("AES initialisation failed");
    // Zero passes the modulo test, but an empty buffer has no last byte for the padding check, so
    // it is refused by name.
    if (buf.size() % 16 != 0 || buf.empty()) {
        OPENSSL_cleanse(&schedule, sizeof schedule);
        throw CryptorError("ciphertext length is not a multiple of 16");
    }
    AES_cbc_encrypt(buf.data(), buf.data(), buf.size(), &schedule, v.data(), AES_DECRYPT);  // in place
    OPENSSL_cleanse(&schedule, sizeof schedule);
    // PKCS#7 padding, as EVP checks it: the last byte n (1 to 16) n times.
    const size_t pad = buf.back();
    // buf is a non-empty multiple of 16 here, so a pad of at most 16 can't reach before its start.
    // With 32 bytes ending in five bytes of value 5, the loop compares indices 31 down to 27 and
    // the resize leaves 27 bytes.
    bool padded = pad >= 1 && pad <= 16;
    for (size_t i = 0; padded && i < pad; ++i) padded = buf[buf.size() - 1 - i] == pad;
    if (!padded) throw CryptorError("bad padding (wrong key or damaged data)");
    buf.resize(buf.size() - pad);
}

}  // namespace

void CryptorUtils::DecryptInPlace(Bytes& buf, const std::string& key, const std::string& iv) {
    // A buffer of exactly 64 KiB still goes the small way, and so does an empty one, which
    // DecryptSmall refuses.
    if (buf.size() <= kSmallCipherText) return DecryptSmall(buf, key, iv);
    auto ctx = MakeCtx(false, key, iv);
    if (buf.size() % 16 != 0 || buf.empty()) throw CryptorError("ciphertext length is not a multiple of 16");
    size_t n = Run(ctx.get(), false, buf.data(), buf.size(), buf.data());
    buf.resize(n);
}

CryptorUtils::Bytes CryptorUtils::EncryptBytes(const Bytes& src, const std::string& key,
                                               const std::string& iv) {
    auto ctx = MakeCtx(true, key, iv);
    // Padding adds 1 to 16 bytes, so one extra block is enough: 20 bytes become 32, 32 become 48,
    // and an empty input becomes 16.
    Bytes out(src.size() + 16);
    size_t n = Run(ctx.get(), true, src.data(), src.size(), out.data());
    out.resize(n);
    return out;
}

void CryptorUtils::Encrypt(const std::string& srcFile, const std::string& dstFile, const std::string& key,
                           const std::string& iv) {
    auto bytes = engine::files::ReadBytes(srcFile);
    if (!bytes || bytes->empty()) {
        engine::Debug::Log("Read file " + srcFile + " failed.");
        return;
    }
    Bytes out = EncryptBytes(*bytes, key, iv);
    engine::files::WriteBytes(dstFile, out);
}

std::string CryptorUtils::DefaultKeyFile() {
    // A variable that is set but empty counts as unset and lets the setting decide.
    if (const char* env = std::getenv("VORNIX_KEY_FILE"); env && *env) return env;
    std::string setting = ClientSettings::GetString("keyFile");
    if (!setting.empty()) {
        if (setting.front() == '/') return setting;
        return engine::files::Join(engine::Application::builtinPath(), setting);
    }
    return engine::files::Join(engine::Application::builtinPath(), "keys.json");
}

namespace {

// The string fields `names` of a key file. Errors name the file and the field, never what
// they hold: a parse error quotes the text around it, and that text is the key.
std::vector<std::string> ReadKeyFields(const std::string& keyFile, std::initializer_list<const char*> names) {
    // One slot per name exists from the start, so each return hands back a vector the callers can
    // index without looking at its size. An empty slot means that the value could not be had.
    std::vector<std::string> out(names.size());
    auto text = engine::files::ReadText(keyFile);
    if (!text) return out;
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(*text);
    } catch (const nlohmann::json::parse_error& e) {
        engine::Debug::LogError("Key file " + keyFile + " is not valid JSON (error at byte " +
                                std::to_string(e.byte) + ")");
        return out;
    } catch (const std::exception&) {
        engine::Debug::LogError("Key file " + keyFile + " is not valid JSON");
        return out;
    }
    if (!j.is_object()) {
        engine::Debug::LogError("Key file " + keyFile + " is not a JSON object");
        return out;
    }
    size_t i = 0;
    for (const char* name : names) {
        auto it = j.find(name);
        if (it != j.end() && it->is_string())
            out[i] = it->get<std::string>();
        else if (it != j.end())
            engine::Debug::LogError("Key file " + keyFile + ": the field " + name + " is not a string");
        // The position moves on for absent fields too, which keeps each value in the slot of its
        // name.
        ++i;
    }
    return out;
}

}  // namespace

// An unreadable file, an absent field and a field that is no string all give the same empty text.
std::string CryptorUtils::ReadKeyFileValue(const std::string& keyFile, const std::string& name) {
    return ReadKeyFields(keyFile, {name.c_str()})[0];
}

bool CryptorUtils::LoadKeys(const std::string& keyFile) {
    const char* ek = std::getenv("VORNIX_AES_KEY");
    const char* ei = std::getenv("VORNIX_AES_IV");
    // The environment counts only when no file was asked for and both variables hold text. With
    // just one of them set, both values come from the file, so a key is not paired with an IV from
    // another source.
    if (keyFile.empty() && ek && *ek && ei && *ei) {
        AES_KEY = ek;
        AES_IV = ei;
        return true;
    }
    std::string file = keyFile.empty() ? DefaultKeyFile() : keyFile;
    std::vector<std::string> kv = ReadKeyFields(file, {"AES_KEY", "AES_IV"});
    std::string k = std::move(kv[0]), v = std::move(kv[1]);
    // The statics are assigned only after both values were found, so a failed call leaves an
    // earlier pair as it was. The texts aren't decoded here: a malformed key first shows when a
    // cipher function uses it.
    if (k.empty() || v.empty()) {
        engine::Debug::LogError(
            "No AES key and IV: set VORNIX_AES_KEY and VORNIX_AES_IV or provide the key file " + file);
        return false;
    }
    AES_KEY = std::move(k);
    AES_IV = std::move(v);
    return true;
}

bool CryptorUtils::EnsureKeys() {
    // Nothing remembers a failure: as long as one of the two is empty, each call searches again
    // and may log again.
    if (!AES_KEY.empty() && !AES_IV.empty()) return true;
    return LoadKeys();
}

// Turns each four characters into up to three bytes. Empty text is valid and gives no bytes. When
// false is returned, out may already hold the bytes of the groups before the bad one.
bool CryptorUtils::Base64Decode(const std::string& text, Bytes& out) {
    auto val = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    out.clear();
    if (text.size() % 4 != 0) return false;
    for (size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int pad = 0;
        int v[4];
        for (int k = 0; k < 4; ++k) {
            char c = text[i + size_t(k)];
            // '=' is taken only as the third or fourth character of the last group. Anywhere else
            // val gives -1 for it and the text is refused.
            if (c == '=' && last && k >= 2) {
                v[k] = 0;
                ++pad;
                continue;
            }
            if (pad) return false;  // data after padding
            v[k] = val(c);
            if (v[k] < 0) return false;
        }
        // For "TQ==" the values are 19, 16, 0 and 0, so n is 0x4D0000; pad is 2, and only the top
        // byte 0x4D is kept.
        uint32_t n = uint32_t(v[0]) << 18 | uint32_t(v[1]) << 12 | uint32_t(v[2]) << 6 | uint32_t(v[3]);
        out.push_back(uint8_t(n >> 16));
        if (pad < 2) out.push_back(uint8_t(n >> 8));
        if (pad < 1) out.push_back(uint8_t(n));
    }
    return true;
}

std::string CryptorUtils::Base64Encode(const Bytes& b) {
    static const char* A = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Each started group of three bytes takes four characters: 16 bytes give 18 / 3 * 4 = 24, and
    // 32 bytes give 34 / 3 * 4 = 44, the division rounding down.
    out.reserve((b.size() + 2) / 3 * 4);
    for (size_t i = 0; i < b.size(); i += 3) {
        uint32_t n = uint32_t(b[i]) << 16;
        if (i + 1 < b.size()) n |= uint32_t(b[i + 1]) << 8;
        if (i + 2 < b.size()) n |= uint32_t(b[i + 2]);
        out += A[(n >> 18) & 63];
        out += A[(n >> 12) & 63];
        // Missing bytes count as zero bits in n; '=' then replaces the characters that would hold
        // nothing but those bits.
        out += i + 1 < b.size() ? A[(n >> 6) & 63] : '=';
        out += i + 2 < b.size() ? A[n & 63] : '=';
    }
    return out;
}

std::string CryptorUtils::Sha256Hex(std::span<const uint8_t> bytes) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(bytes.data(), bytes.size(), md, &n, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    // The high half of a byte goes first, so 0x0A is written as "0a".
    for (unsigned i = 0; i < n; ++i) {
        out += hex[md[i] >> 4];
        out += hex[md[i] & 15];
    }
    return out;
}

}  // namespace client
