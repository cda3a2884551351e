// The client binary with `--audio wav:`: the sample game's battery repair played by a
// driver script, and the captured mix holds the music, then silence once it is muted, a tap
// sound at each tap-answering word and the success sound at the end, at the moments the
// script printed.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/EngineFixture.h"

#ifdef VORNIX_CLIENT_BINARY

namespace {

struct Moment {
    std::string what;
    double t;
};

TEST(AudioRunTest, TheCapturedMixHoldsTheGamesSoundsAtTheirMoments) {
    testsupport::TempDir temp;
    auto wav = temp / "mix.wav", out = temp / "out.txt";
    auto script = testsupport::SourceDir() / "tests/drive/audio_repair.lua";
    std::string cmd = std::string("'") + VORNIX_CLIENT_BINARY + "' --headless --drive '" + script.string() +
                      "' --audio 'wav:" + wav.string() + "' --data-dir '" + (temp / "data").string() +
                      "' >'" + out.string() + "' 2>&1";
    int rc = std::system(cmd.c_str());
    std::ifstream log(out);
    std::stringstream text;
    text << log.rdbuf();
    ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << text.str();

    std::vector<Moment> moments;
    std::istringstream lines(text.str());
    for (std::string line; std::getline(lines, line);) {
        auto at = line.find("audio-moment ");
        if (at == std::string::npos) continue;
        std::istringstream fields(line.substr(at + 13));
        Moment m;
        fields >> m.what >> m.t;
        moments.push_back(m);
    }
    ASSERT_EQ(moments.size(), 6u) << text.str();

    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    SNDFILE* f = sf_open(wav.string().c_str(), SFM_READ, &info);
    ASSERT_TRUE(f);
    ASSERT_EQ(info.samplerate, 48000);
    ASSERT_EQ(info.channels, 2);
    std::vector<float> s(size_t(info.frames) * 2);
    sf_readf_float(f, s.data(), info.frames);
    sf_close(f);
    // The capture runs on the frames' clock: it is as long as the run.
    EXPECT_NEAR(double(info.frames) / 48000, moments.back().t, 0.1);

    // The loudest sample between two moments (seconds).
    auto peak = [&](double from, double to) {
        float p = 0;
        for (size_t i = size_t(std::max(0.0, from) * 48000) * 2; i < s.size() && i < size_t(to * 48000) * 2;
             ++i)
            p = std::max(p, std::fabs(s[i]));
        return p;
    };
    const double musicEnd = moments[0].t;
    EXPECT_GT(peak(musicEnd - 0.4, musicEnd - 0.05), 0.02f) << "the music";
    EXPECT_LT(peak(musicEnd + 0.05, moments[1].t - 0.1), 1e-4f) << "silence once the music is muted";
    for (size_t i = 1; i <= 4; ++i) {
        SCOPED_TRACE(moments[i].what + " at " + std::to_string(moments[i].t));
        EXPECT_EQ(moments[i].what, i < 4 ? "Audio/Tap.wav" : "Audio/Success.wav");
        EXPECT_GT(peak(moments[i].t - 0.05, moments[i].t + 0.1), 0.05f) << "the effect is heard";
        EXPECT_LT(peak(moments[i].t - 0.3, moments[i].t - 0.05), 1e-4f) << "silence before it";
    }
    EXPECT_LT(peak(moments[4].t + 0.7, moments[5].t - 0.1), 1e-4f) << "silence after the success sound";
}

}  // namespace

#endif  // VORNIX_CLIENT_BINARY
