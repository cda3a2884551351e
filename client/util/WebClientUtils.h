// Text translation through the Baidu text-translation web service: a blocking GET of
// <host>/api/trans/vip/translate with the query q, from, to, appid, salt and sign, where
// sign is the MD5 (lower-case hex) of appId + q + salt + secretKey. The secret key is only
// used inside the signature: it is never sent nor logged.
//
// The host, application id and secret key are deployment settings with no defaults:
// $VORNIX_TRANSLATE_HOST, $VORNIX_TRANSLATE_APP_ID and $VORNIX_TRANSLATE_SECRET_KEY, else
// the client setting "translateHost" and "TRANSLATE_APP_ID" / "TRANSLATE_SECRET_KEY" of the
// key file. The whole exchange is bounded by `timeoutSeconds` (client setting
// "translateTimeoutSeconds", default 4: below the Lua watchdog's limit, since scripts wait
// for the whole exchange).
#pragma once

#include <string>

namespace client {

class WebClientUtils {
public:
    // The settings (application id, secret key) are not readable from Lua.
    template <class M>
    static void Describe(M& m) {
        m.Static("BaiduTranslate", &WebClientUtils::BaiduTranslate);
    }

    static inline std::string appId;
    static inline std::string secretKey;
    static inline std::string host;  // "https://translate.example.com", no trailing path
    static inline long timeoutSeconds = 4;
    static inline const std::string translatePath = "/api/trans/vip/translate";

    // The translation of `q` (the "dst" of the answer's last line), or "" when the request
    // fails or the answer has none (one error line).
    static std::string BaiduTranslate(const std::string& q, const std::string& from, const std::string& to);

    // Fills the settings that are not set yet from the environment and the deployment files.
    static void LoadSettings();
    static std::string Sign(const std::string& q, const std::string& salt);
    // Percent-encodes every byte but the unreserved characters A-Z a-z 0-9 - _ . ~.
    static std::string Escape(const std::string& text);
    // The "dst" of the last element of "trans_result" that has one; "" (with `error` set)
    // when the answer is no such JSON.
    static std::string ParseAnswer(const std::string& body, std::string* error);
};

}  // namespace client
