#include "util/WebClientUtils.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <random>

#include "assets/CryptorUtils.h"
#include "core/ClientSettings.h"
#include "engine/core/Debug.h"
#include "engine/web/WebRequest.h"

namespace client {

namespace {

// An unset variable and an empty one look the same to the callers, because a null pointer must not
// reach std::string.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The order of precedence is the present value, then the environment, then the fallback.
void Fill(std::string& value, const char* env, const std::string& fallback) {
    if (!value.empty()) return;
    value = Env(env);
    if (value.empty()) value = fallback;
}

std::string Hex(const unsigned char* p, unsigned n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < n; ++i) out += digits[p[i] >> 4], out += digits[p[i] & 15];
    return out;
}

}  // namespace

void WebClientUtils::LoadSettings() {
    ClientSettings::EnsureLoaded();
    Fill(host, "VORNIX_TRANSLATE_HOST", ClientSettings::GetString("translateHost"));
    std::string keyFile = CryptorUtils::DefaultKeyFile();
    // The key file is consulted only when neither the field nor the environment has a value.
    // Reading it first would fill the field, and Fill would then ignore the environment.
    if (appId.empty() && Env("VORNIX_TRANSLATE_APP_ID").empty())
        appId = CryptorUtils::ReadKeyFileValue(keyFile, "TRANSLATE_APP_ID");
    Fill(appId, "VORNIX_TRANSLATE_APP_ID", "");
    if (secretKey.empty() && Env("VORNIX_TRANSLATE_SECRET_KEY").empty())
        secretKey = CryptorUtils::ReadKeyFileValue(keyFile, "TRANSLATE_SECRET_KEY");
    Fill(secretKey, "VORNIX_TRANSLATE_SECRET_KEY", "");
    // Unlike the texts above, this is applied on every call and replaces a timeout assigned
    // earlier, with 1 second as the minimum.
    if (ClientSettings::Has("translateTimeoutSeconds"))
        timeoutSeconds = std::max(1, ClientSettings::GetInt("translateTimeoutSeconds", 4));
}

std::string WebClientUtils::Sign(const std::string& q, const std::string& salt) {
    // The order of the four parts is fixed by the service. `q` goes in as plain text, not
    // percent-encoded, and `salt` must be the one sent in the query.
    std::string text = appId + q + salt + secretKey;
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    if (!EVP_Digest(text.data(), text.size(), md, &n, EVP_md5(), nullptr)) return {};
    // Wipes the joined text, since it contains the secret key.
    OPENSSL_cleanse(text.data(), text.size());
    return Hex(md, n);
}

std::string WebClientUtils::Escape(const std::string& text) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

std::string WebClientUtils::ParseAnswer(const std::string& body, std::string* error) {
    nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (!j.is_object()) {
        *error = "the answer is not a JSON object";
        return {};
    }
    auto it = j.find("trans_result");
    if (it == j.end() || !it->is_array()) {
        auto code = j.find("error_code");
        if (code != j.end()) {
            auto msg = j.find("error_msg");
            *error = "the service answered error " +
                     (code->is_string() ? code->get<std::string>() : code->dump()) +
                     (msg != j.end() && msg->is_string() ? " (" + msg->get<std::string>() + ")" : "");
        } else {
            *error = "the answer has no trans_result";
        }
        return {};
    }
    for (auto e = it->rbegin(); e != it->rend(); ++e) {
        if (!e->is_object()) continue;
        auto dst = e->find("dst");
        if (dst != e->end() && dst->is_string()) return dst->get<std::string>();
    }
    *error = "the answer has no dst";
    return {};
}

std::string WebClientUtils::BaiduTranslate(const std::string& q, const std::string& from,
                                           const std::string& to) {
    LoadSettings();
    if (host.empty() || appId.empty() || secretKey.empty()) {
        engine::Debug::LogError(
            "BaiduTranslate failed: the translation service is not configured (host, application id or "
            "secret key "
            "missing)");
        return {};
    }
    if (host.rfind("http://", 0) != 0 && host.rfind("https://", 0) != 0) {
        engine::Debug::LogError(
            "BaiduTranslate failed: the translation host must be an http or https address");
        return {};
    }
    std::string target = to == "auto" ? "en" : to;
    static std::mt19937 rng{std::random_device{}()};
    std::string salt = std::to_string(std::uniform_int_distribution<int>(0, 99999)(rng));
    std::string base = host;
    while (!base.empty() && base.back() == '/') base.pop_back();
    std::string url = base + translatePath + "?q=" + Escape(q) + "&from=" + Escape(from) +
                      "&to=" + Escape(target) + "&appid=" + Escape(appId) + "&salt=" + salt +
                      "&sign=" + Sign(q, salt);
    auto r = engine::WebRequest::BlockingGet(url, std::max(1L, timeoutSeconds));
    std::string error;
    std::string dst;
    if (!r.ok)
        error = r.error.empty() ? "the request failed" : r.error;
    else
        dst = ParseAnswer(std::string(r.body.begin(), r.body.end()), &error);
    if (!error.empty()) engine::Debug::LogError("BaiduTranslate failed: " + error);
    return dst;
}

}  // namespace client
