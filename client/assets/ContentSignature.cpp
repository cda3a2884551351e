/*
 * Reads lists of Ed25519 public keys, checks detached signatures of byte buffers against them, and
 * creates and uses the private keys that make those signatures. Key files and signature files pass
 * through the same line reader, which trims lines and skips blanks and comments. Keys are kept as
 * raw bytes when added and become OpenSSL keys at the first verification that tries them, so
 * verifying finds nothing until keys have been added. On the signing side, a generated PEM file is
 * loaded into a signer, whose output lines have the form the reading side accepts.
 */
#include "assets/ContentSignature.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "assets/CryptorUtils.h"
#include "engine/core/Debug.h"
#include "engine/platform/FileUtil.h"

namespace client {

namespace {

constexpr size_t kKeySize = 32;
constexpr size_t kSignatureSize = 64;

// The shared_ptr carries the deleter, so the header can hold these keys with EVP_PKEY only
// forward-declared. Null may be passed and gives an empty pointer.
std::shared_ptr<EVP_PKEY> Own(EVP_PKEY* k) {
    return std::shared_ptr<EVP_PKEY>(k, EVP_PKEY_free);
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Calls fn(line, number) for each trimmed line that is neither empty nor a comment.
template <class Fn>
bool ForEachLine(std::string_view text, Fn&& fn) {
    int number = 0;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = Trim(text.substr(0, nl));
        // A last line without a newline is still handled: find gives npos, substr takes the rest,
        // and the emptied text ends the loop.
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        ++number;
        if (line.empty() || line.front() == '#') continue;
        if (!fn(line, number)) return false;
    }
    return true;
}

// The raw key of a key line (any 32 bytes are an Ed25519 public key); none when it is not one.
std::optional<CryptorUtils::Bytes> RawKeyOf(std::string_view line) {
    CryptorUtils::Bytes raw;
    if (!CryptorUtils::Base64Decode(std::string(line), raw) || raw.size() != kKeySize) return std::nullopt;
    return raw;
}

bool VerifyOne(EVP_PKEY* key, std::span<const uint8_t> bytes, const CryptorUtils::Bytes& sig) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // The digest is null because Ed25519 does its own hashing and takes the message in one call.
    // Compare with 1: OpenSSL may also return negative values for errors, which would count as
    // true.
    return ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key) == 1 &&
           EVP_DigestVerify(ctx.get(), sig.data(), sig.size(), bytes.data(), bytes.size()) == 1;
}

// The null cipher leaves the PEM unencrypted, so only the file mode given by GenerateKeyPair
// guards it. Returns an empty string on failure.
std::string PemOf(EVP_PKEY* key) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return {};
    // Points into the BIO's own buffer, so the text is copied out before the BIO is freed.
    char* data = nullptr;
    long n = BIO_get_mem_data(bio.get(), &data);
    return n > 0 ? std::string(data, size_t(n)) : std::string();
}

std::string PublicLineOf(EVP_PKEY* key) {
    CryptorUtils::Bytes raw(kKeySize);
    size_t n = raw.size();
    if (EVP_PKEY_get_raw_public_key(key, raw.data(), &n) != 1 || n != kKeySize) return {};
    return CryptorUtils::Base64Encode(raw);
}

// Creates `path` with `mode`, failing when it exists.
bool WriteNewFile(const std::string& path, const std::string& text, mode_t mode, std::string* error) {
    // O_EXCL makes the existence check and the creation one step, and passing the mode here means
    // a private key never exists with wider permissions.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    bool ok = fd >= 0;
    for (size_t off = 0; ok && off < text.size();) {
        // write may take only part of the text; off advances by what was taken and the loop goes
        // on from there.
        ssize_t n = ::write(fd, text.data() + off, text.size() - off);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            off += size_t(n);
    }
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (!ok && error) *error = path + ": " + std::strerror(errno);
    // Removes a partial file, but only one created here: if open failed because the path exists,
    // fd is negative and that file stays.
    if (!ok && fd >= 0) ::unlink(path.c_str());
    return ok;
}

}  // namespace

// Held through shared_ptr because a once_flag can be neither copied nor moved; copies of a
// ContentSignature therefore share each key and its one-time setup.
struct ContentSignature::Key {
    CryptorUtils::Bytes raw;
    std::once_flag made;
    std::shared_ptr<EVP_PKEY> key;
    EVP_PKEY* Get() {
        // Lets concurrent Verify calls build the key once. A failed build leaves null and is not
        // retried; Verify passes over such a key.
        std::call_once(made, [this] {
            key = Own(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw.data(), raw.size()));
        });
        return key.get();
    }
};

ContentSignature ContentSignature::FromBuiltinFolder(const std::string& builtinRoot) {
    ContentSignature s;
    const std::string path = engine::files::Join(builtinRoot, KeysFileName);
    auto text = engine::files::ReadText(path);
    if (!text) return s;
    ForEachLine(*text, [&](std::string_view line, int number) {
        // Given one line at a time, since AddKeys rejects its whole text for one bad line.
        if (!s.AddKeys(line))
            engine::Debug::LogError(path + ":" + std::to_string(number) +
                                    ": not an Ed25519 public key, skipped");
        return true;
    });
    return s;
}

std::optional<std::vector<std::string>> ContentSignature::KeyLines(std::string_view text,
                                                                   std::string* error) {
    std::vector<std::string> lines;
    bool ok = ForEachLine(text, [&](std::string_view line, int number) {
        if (!RawKeyOf(line)) {
            if (error) *error = "line " + std::to_string(number) + " is not an Ed25519 public key";
            return false;
        }
        lines.emplace_back(line);
        return true;
    });
    if (!ok) return std::nullopt;
    return lines;
}

bool ContentSignature::AddKeys(std::string_view text, std::string* error) {
    // All lines are checked before the first push_back, which keeps m_keys unchanged on failure.
    // It also means RawKeyOf below cannot come back empty.
    auto lines = KeyLines(text, error);
    if (!lines) return false;
    for (auto& line : *lines) {
        auto key = std::make_shared<Key>();
        key->raw = *RawKeyOf(line);
        m_keys.push_back(std::move(key));
    }
    return true;
}

bool ContentSignature::Verify(std::span<const uint8_t> bytes, std::string_view signatureFile) const {
    bool verified = false;
    ForEachLine(signatureFile, [&](std::string_view line, int) {
        CryptorUtils::Bytes sig;
        // A malformed line is passed over, not fatal, so a later line can still verify.
        if (!CryptorUtils::Base64Decode(std::string(line), sig) || sig.size() != kSignatureSize) return true;
        // Each signature is tried with each key until one matches: 2 lines and 3 keys cost at most
        // 6 verifications. Without keys the result is false.
        for (auto& key : m_keys)
            if (EVP_PKEY* k = key->Get(); k && VerifyOne(k, bytes, sig)) {
                verified = true;
                return false;  // done
            }
        return true;
    });
    return verified;
}

bool ContentSignature::GenerateKeyPair(const std::string& outDir, std::string* error) {
    std::error_code ec;
    // The error code is not examined: if the folder could not be made, WriteNewFile fails and
    // reports it.
    std::filesystem::create_directories(outDir, ec);
    const std::string priv = engine::files::Join(outDir, PrivateKeyFileName);
    const std::string pub = engine::files::Join(outDir, PublicKeyFileName);
    // Both paths are checked before anything is written, so an existing public file does not leave
    // a new private one behind.
    for (const auto& p : {priv, pub})
        if (std::filesystem::exists(p, ec)) {
            if (error) *error = p + ": exists already (a key is never overwritten)";
            return false;
        }
    std::shared_ptr<EVP_PKEY> key = Own(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    std::string pem = key ? PemOf(key.get()) : std::string();
    std::string line = key ? PublicLineOf(key.get()) : std::string();
    if (pem.empty() || line.empty()) {
        if (error) *error = "cannot generate an Ed25519 key";
        return false;
    }
    if (!WriteNewFile(priv, pem, 0600, error)) return false;
    // If the public half fails, the private file goes too; otherwise the exists check would refuse
    // the next attempt.
    if (!WriteNewFile(pub, line + "\n", 0644, error)) {
        ::unlink(priv.c_str());
        return false;
    }
    return true;
}

std::optional<ContentSignature::Signer> ContentSignature::Signer::Load(const std::string& file,
                                                                       std::string* error) {
    auto text = engine::files::ReadText(file);
    if (!text) {
        if (error) *error = "cannot read the key file";
        return std::nullopt;
    }
    // The BIO reads text's buffer without copying it, so text must outlive it.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(text->data(), int(text->size())), BIO_free);
    std::shared_ptr<EVP_PKEY> key =
        Own(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    // The PEM reader accepts other key types too, such as RSA, hence the type check.
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) {
        if (error) *error = "not an Ed25519 private key (PEM)";
        return std::nullopt;
    }
    Signer s;
    s.m_key = std::move(key);
    return s;
}

std::string ContentSignature::Signer::Sign(std::span<const uint8_t> bytes) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    CryptorUtils::Bytes sig(kSignatureSize);
    size_t n = sig.size();
    // Any failure gives an empty string, the only error signal callers get. A good signature is 64
    // bytes, or 88 Base64 characters.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, m_key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), sig.data(), &n, bytes.data(), bytes.size()) != 1 || n != kSignatureSize)
        return {};
    return CryptorUtils::Base64Encode(sig);
}

std::string ContentSignature::Signer::PublicKeyLine() const {
    return PublicLineOf(m_key.get());
}

}  // namespace client
