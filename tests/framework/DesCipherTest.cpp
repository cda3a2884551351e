// The DES text cipher of the save files, checked byte for byte against the openssl tool.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/DesCipher.h"
#include "support/EngineFixture.h"

namespace {

using framework::DesCipher;

const std::string kKeyText = "k3yT3xt!unusedPart1";  // 19 characters; the first 8 are the key
// DES works on blocks of 8 bytes, and in CBC mode the IV has the size of one block.
const DesCipher::Bytes kIv = {0x10, 0x32, 0x54, 0x76, 0x98, 0xba, 0xdc, 0xfe};

std::string Hex(const std::string& bytes) {
    static const char* d = "0123456789abcdef";
    std::string out;
    // Writes the high four bits first, so the character '8' (0x38) becomes "38". The unsigned type
    // matters: a byte such as 0xfe held in a signed char would give a negative index.
    for (unsigned char c : bytes) out += d[c >> 4], out += d[c & 15];
    return out;
}

// `openssl enc -des-cbc` of a file, Base64 on one line; empty when the tool cannot run.
std::string OpenSslDesCbc(const std::filesystem::path& in) {
    // OpenSSL 3 keeps single DES in its legacy provider, and naming one provider stops the default
    // one from loading by itself, so both are named. With -K and -iv given as hex, no password
    // derivation or salt header is involved.
    std::string cmd = "openssl enc -des-cbc -provider legacy -provider default -K " +
                      Hex(kKeyText.substr(0, 8)) + " -iv " + Hex(std::string(kIv.begin(), kIv.end())) +
                      " -in '" + in.string() + "' 2>/dev/null | openssl base64 -A 2>/dev/null";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        // pclose reports the status of the last command in the pipe, the Base64 step. If the
        // cipher step fails before writing, its output is empty and so is the Base64 text, which
        // gives the same result.
        if (pclose(p) != 0) out.clear();
    }
    return out;
}

TEST(DesCipherTest, MatchesOpenSslDesCbcByteForByte) {
    testsupport::TempDir temp;
    // Empty, one block short, exactly one block (a whole padding block follows), longer, UTF-8.
    for (std::string text : {std::string(), std::string("{\"a\":1}"), std::string("8 bytes!"),
                             std::string("{\"name\":\"Zoë\",\"coins\":1234567,\"items\":[1,2,3]}"),
                             std::string("进度 — 修理完成")}) {
        auto file = temp / "plain.txt";
        std::ofstream(file, std::ios::binary) << text;
        std::string expected = OpenSslDesCbc(file);
        // Empty cannot be a real result: even an empty text is padded to one 8-byte block, which
        // is 12 Base64 characters.
        if (expected.empty()) GTEST_SKIP() << "the openssl tool with its legacy provider is not available";
        std::string ours = DesCipher::Encrypt(text, kKeyText, kIv);
        EXPECT_EQ(ours, expected) << text;
        EXPECT_EQ(DesCipher::Decrypt(ours, kKeyText, kIv), text);
    }
}

TEST(DesCipherTest, OnlyTheFirstEightCharactersOfTheKeyTextCount) {
    std::string a = DesCipher::Encrypt("{}", "12345678-first", kIv);
    EXPECT_EQ(a, DesCipher::Encrypt("{}", "12345678-other-tail", kIv));
    // DES ignores the lowest bit of each key byte. '1' (0x31) and 'X' (0x58) differ in other bits
    // too; changing '1' to '0' (0x30) would leave the ciphertext the same.
    EXPECT_NE(a, DesCipher::Encrypt("{}", "X2345678-first", kIv));
}

TEST(DesCipherTest, AnythingThatDoesNotDecipherComesBackUnchanged) {
    std::string sealed = DesCipher::Encrypt("{\"level\":3}", kKeyText, kIv);
    struct Case {
        const char* what;
        std::string text, key;
        DesCipher::Bytes iv;
    };
    // "AAAA" decodes to 3 bytes, less than one block. The key, IV and text are fixed, so the wrong
    // key fails the padding check in the same way on every run.
    const Case cases[] = {
        {"plain JSON", "{\"level\":3}", kKeyText, kIv},
        {"Base64 of a partial block", "AAAA", kKeyText, kIv},
        {"Base64 with white space", sealed.substr(0, 4) + " " + sealed.substr(4), kKeyText, kIv},
        {"wrong key (bad padding)", sealed, "otherKey-0000000000", kIv},
        {"key text too short", sealed, "short", kIv},
        {"IV of the wrong size", sealed, kKeyText, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DesCipher::Decrypt(c.text, c.key, c.iv), c.text) << c.what;
        EXPECT_FALSE(DesCipher::TryDecrypt(c.text, c.key, c.iv)) << c.what;
    }
    // Encrypt has the same fallback: with a key text under 8 characters the caller gets the plain
    // text back.
    EXPECT_EQ(DesCipher::Encrypt("{}", "short", kIv), "{}");
    // This check takes no key, so it can judge only the form of the text.
    EXPECT_TRUE(DesCipher::LooksEnciphered(sealed));
    EXPECT_FALSE(DesCipher::LooksEnciphered("{\"level\":3}"));
}

}  // namespace
