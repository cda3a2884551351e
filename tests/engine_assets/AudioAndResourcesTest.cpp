/*
 * Checks that WAV clips decode on first use and that built-in files are found by a path without
 * extension. The clip is built in memory; the resource files are written below the fixture's temp
 * directory and read back through Resources.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/assets/AudioClip.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextAsset.h"
#include "engine/platform/FileUtil.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// A mono 16-bit PCM WAV file of `n` samples at 8 kHz: a ramp.
std::vector<uint8_t> Wav(int n) {
    std::vector<uint8_t> w;
    auto u32 = [&](uint32_t v) {
        // RIFF numbers are stored lowest byte first, whatever the byte order of the machine.
        for (int i = 0; i < 4; ++i) w.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) { w.push_back(uint8_t(v)), w.push_back(uint8_t(v >> 8)); };
    auto tag = [&](const char* t) { w.insert(w.end(), t, t + 4); };
    // The 36 bytes are "WAVE" (4), the whole fmt chunk (24) and the data chunk's header (8); 800
    // samples make 1636.
    tag("RIFF"), u32(36 + uint32_t(n) * 2), tag("WAVE");
    tag("fmt "), u32(16), u16(1), u16(1), u32(8000), u32(16000), u16(2), u16(16);
    tag("data"), u32(uint32_t(n) * 2);
    // The ramp passes 32767 at sample 328 and wraps to negative values; the test reads sample 10,
    // which is 1000.
    for (int i = 0; i < n; ++i) u16(uint16_t(int16_t(i * 100)));
    return w;
}

class AudioAndResourcesTest : public testsupport::EngineTest {};

TEST_F(AudioAndResourcesTest, WavClipsDecodeOnFirstUse) {
    std::string err;
    auto clip = AudioClip::FromEncoded(Wav(800), "ramp", &err);
    ASSERT_TRUE(clip) << err;
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), 8000);
    EXPECT_EQ(clip->samples(), 800);
    EXPECT_FLOAT_EQ(clip->length(), 0.1f);
    // Has to come before GetData, which does the decoding.
    EXPECT_FALSE(clip->isDecoded());
    const auto& s = clip->GetData();
    ASSERT_EQ(s.size(), 800u);
    EXPECT_NEAR(s[10], 1000.0f / 32768.0f, 1e-4);
    EXPECT_FALSE(AudioClip::FromEncoded({1, 2, 3, 4}, "junk", &err));
}

TEST_F(AudioAndResourcesTest, ResourcesLoadBuiltInFilesByPathWithoutExtension) {
    std::string dir = (temp / "builtin/Resources").string();
    ASSERT_TRUE(files::WriteText(dir + "/UI/Root.prefab",
                                 R"({"name": "UIRoot", "children": [{"name": "LaunchLayer"}]})"));
    ASSERT_TRUE(files::WriteText(dir + "/Texts/hello.txt", "hi"));
    auto* root = Resources::Load<Prefab>("UI/Root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Resources::Load("UI/Root"), root);  // cached
    GameObject* go = root->Instantiate();
    EXPECT_NE(go->transform()->Find("LaunchLayer"), nullptr);
    EXPECT_EQ(Resources::Load<TextAsset>("Texts/hello")->text(), "hi");
    EXPECT_EQ(Resources::Load("Texts/missing"), nullptr);
    EXPECT_EQ(Resources::Load("../../etc/passwd"), nullptr);
    // The two failed loads above leave one error line between them.
    EXPECT_EQ(log.errors().size(), 1u);
}

}  // namespace
