/*
 * Drives particle systems built from JSON settings and checks their counts, states, positions and
 * error reports after a known number of frames. Make builds a system from valid settings and lets
 * it start playing, Step advances the engine in 0.1 s frames, and the tests then read the system's
 * public state. The expected numbers rest on that frame length and on a burst at time 0 appearing
 * at the end of the first frame with age 0.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/particles/ParticleSystem.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class ParticleSystemTest : public testsupport::EngineTest {
protected:
    // A system with a fixed seed, not yet playing, on an inactive object made active.
    ParticleSystem* Make(const char* settingsJson, Transform* parent = nullptr) {
        GameObject* go = GameObject::Create("Effect", parent);
        // ReadJson has to run before the object becomes active, because activation starts play on
        // awake; on an active object the system could start with settings that are not yet loaded.
        go->SetActive(false);
        auto* ps = go->AddComponent<ParticleSystem>();
        // A field that the reader rejects fails the test here, so a mistyped setting cannot slip
        // through as a default value.
        ps->ReadJson(nlohmann::ordered_json::parse(settingsJson),
                     [&](const std::string& f, const std::string& m) { ADD_FAILURE() << f << ": " << m; });
        go->SetActive(true);
        return ps;
    }
    // n steps advance n / 10 seconds; changing the frame length changes the expected counts.
    void Step(int frames) { Frames(frames, 0.1f); }
};

TEST_F(ParticleSystemTest, CountsFollowBurstsRatesLifetimesAndStops) {
    // Bursts: 10 at once, then 5 at 0.5 s and 5 at 0.7 s, so 20 after 8 frames. A rate of 10 adds
    // one particle per frame, a rate of 20 adds two. With a life of 0.35 s the burst is 0.2 s old
    // and present after 3 frames, 0.4 s old and gone after 5.
    struct Case {
        const char* name;
        const char* settings;
        const char* action;  // after the first frames: "" | "stop" | "clear-stop" | "clear"
        // framesAfter counts from the action onwards. With "stop", the 4 particles are 0.1 s and 0
        // s old in pairs; one more frame makes that 0.2 s and 0.1 s, so a life of 0.15 s leaves 2.
        // The start delay of 0.45 s leaves 0.05 s of emission after 5 frames, half a particle and
        // so none, and 0.55 s after 10 frames, which gives 5.
        int framesBefore, countBefore, framesAfter, countAfter;
    } cases[] = {
        {"bursts: one at 0, one repeated twice at 0.5",
         R"({"main": {"startLifetime": 10, "maxParticles": 100}, "emission": {"rateOverTime": 0,
             "bursts": [{"time": 0, "count": 10}, {"time": 0.5, "count": 5, "cycleCount": 2, "repeatInterval": 0.2}]},
             "randomSeed": 7})",
         "", 1, 10, 7, 20},
        {"rate over time: 10 per second",
         R"({"main": {"startLifetime": 10}, "emission": {"rateOverTime": 10}, "randomSeed": 7})", "", 10, 10,
         5, 15},
        {"lifetime expiry: 0.35 s",
         R"({"main": {"startLifetime": 0.35, "loop": false, "duration": 0.1}, "emission": {"rateOverTime": 0,
             "bursts": [{"time": 0, "count": 8}]}, "randomSeed": 7})",
         "", 3, 8, 2, 0},
        {"stop emitting: the particles live on",
         R"({"main": {"startLifetime": 0.15}, "emission": {"rateOverTime": 20}, "randomSeed": 7})", "stop", 2,
         4, 1, 2},
        {"stop and clear",
         R"({"main": {"startLifetime": 10}, "emission": {"rateOverTime": 20}, "randomSeed": 7})",
         "clear-stop", 2, 4, 3, 0},
        {"clear keeps playing",
         R"({"main": {"startLifetime": 10}, "emission": {"rateOverTime": 20}, "randomSeed": 7})", "clear", 2,
         4, 3, 6},
        {"max particles caps emission", R"({"main": {"startLifetime": 10, "maxParticles": 12},
             "emission": {"rateOverTime": 100}, "randomSeed": 7})",
         "", 1, 10, 3, 12},
        {"start delay",
         R"({"main": {"startLifetime": 10, "startDelay": 0.45}, "emission": {"rateOverTime": 10},
             "randomSeed": 7})",
         "", 5, 0, 5, 5},
    };
    for (auto& c : cases) {
        ParticleSystem* ps = Make(c.settings);
        EXPECT_TRUE(ps->isPlaying()) << c.name;  // play on awake
        Step(c.framesBefore);
        EXPECT_EQ(ps->particleCount(), c.countBefore) << c.name;
        std::string a = c.action;
        if (a == "stop")
            ps->Stop();
        else if (a == "clear-stop")
            ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
        else if (a == "clear")
            ps->Clear();
        // Stop ends both states at once, without a step, even where particles live on.
        if (a == "stop" || a == "clear-stop") {
            EXPECT_FALSE(ps->isPlaying() || ps->isEmitting()) << c.name;
        }
        Step(c.framesAfter);
        EXPECT_EQ(ps->particleCount(), c.countAfter) << c.name;
        // Removed at once, so that the next case does not simulate the systems of earlier ones as
        // well.
        DestroyImmediate(ps->gameObject());
    }
}

TEST_F(ParticleSystemTest, AOneShotSystemEndsWhenItsParticlesHaveExpired) {
    ParticleSystem* ps = Make(R"({"main": {"startLifetime": 0.35, "loop": false, "duration": 0.2},
        "emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": 3}]}, "randomSeed": 1})");
    // After 0.3 s the duration of 0.2 s is over and emission has ended, but the burst is only 0.2
    // s old and keeps the system playing.
    Step(3);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 3);
    Step(2);  // emitted at the end of the first frame, they live 0.35 s
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());
    // Play after the natural end starts again from time 0, so the burst fires a second time.
    ps->Play();
    Step(1);
    EXPECT_EQ(ps->particleCount(), 3);
    ps->Pause();
    // Five frames are 0.5 s, longer than the life of 0.35 s, so the particles would be gone if the
    // pause did not hold them.
    Step(5);
    EXPECT_EQ(ps->particleCount(), 3);  // paused: nothing moves or expires
    EXPECT_TRUE(ps->isPaused());
}

TEST_F(ParticleSystemTest, AFixedSeedPlacesTheSameParticlesAndShapesBoundThem) {
    const char* shapes[] = {
        R"("shape": {"shapeType": "Sphere", "radius": 0.5})",
        R"("shape": {"shapeType": "Cone", "radius": 0.5, "angle": 30})",
        R"("shape": {"shapeType": "Box", "scale": [1, 1, 1]})",
        R"("shape": {"shapeType": "Circle", "radius": 0.5})",
        R"("shape": {"shapeType": "Edge", "radius": 0.5})",
    };
    for (const char* shape : shapes) {
        // The first part leaves the JSON object open after a comma; the shape fragment supplies
        // the last member and the brace closes it. A start speed of 0 keeps the particles where
        // the shape placed them.
        std::string s =
            std::string(R"({"main": {"startLifetime": 10, "startSpeed": 0}, "emission": {"rateOverTime": 0,
            "bursts": [{"time": 0, "count": 50}]}, "randomSeed": 42, )") +
            shape + "}";
        ParticleSystem* a = Make(s.c_str());
        ParticleSystem* b = Make(s.c_str());
        Step(1);
        // ASSERT, because the loop below indexes 50 particles in both systems.
        ASSERT_EQ(a->particleCount(), 50) << shape;
        ASSERT_EQ(b->particleCount(), 50) << shape;
        bool spread = false;
        for (int i = 0; i < 50; ++i) {
            Vector3 p = a->particles()[size_t(i)].position;
            EXPECT_EQ(p, b->particles()[size_t(i)].position) << shape;
            // Half the diagonal of a unit cube is sqrt(3) / 2 = 0.86603; the shapes of radius 0.5
            // are held to the same, looser bound.
            EXPECT_LE(glm::length(p), 0.8661f) << shape;  // inside the shape (a unit box's corner at most)
            // Catches a shape that puts every particle at one point, which could satisfy both
            // checks above.
            spread = spread || glm::length(p - a->particles()[0].position) > 0.05f;
        }
        EXPECT_TRUE(spread) << shape;
        DestroyImmediate(a->gameObject());
        DestroyImmediate(b->gameObject());
    }
}

TEST_F(ParticleSystemTest, LocalParticlesFollowTheParentWorldParticlesStay) {
    GameObject* parent = GameObject::Create("Parent");
    // %s takes the simulation space. With no shape and no speed the single particle starts exactly
    // at the system's origin, so the positions can be compared without a tolerance.
    const char* base = R"({"main": {"startLifetime": 10, "startSpeed": 0, "simulationSpace": "%s"},
        "emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": 1}]}, "shape": {"enabled": false}, "randomSeed": 3})";
    char local[512], world[512];
    std::snprintf(local, sizeof local, base, "Local");
    std::snprintf(world, sizeof world, base, "World");
    ParticleSystem* l = Make(local, parent->transform());
    ParticleSystem* w = Make(world, parent->transform());
    // Moved before the first step, so both particles are emitted at (1, 0, 0) and part only when
    // the parent moves again.
    parent->transform()->SetPosition(Vector3(1, 0, 0));
    Step(1);
    EXPECT_EQ(l->GetParticleWorldPosition(0), Vector3(1, 0, 0));
    EXPECT_EQ(w->GetParticleWorldPosition(0), Vector3(1, 0, 0));
    parent->transform()->SetPosition(Vector3(4, 2, 0));
    Step(1);
    EXPECT_EQ(l->GetParticleWorldPosition(0), Vector3(4, 2, 0));
    // A local particle is stored relative to its system, so this stays zero while the world
    // position follows the parent.
    EXPECT_EQ(l->particles()[0].position, Vector3(0, 0, 0));
    EXPECT_EQ(w->GetParticleWorldPosition(0), Vector3(1, 0, 0));
}

TEST_F(ParticleSystemTest, MotionGravityAndOverLifetimeModules) {
    ParticleSystem* ps = Make(R"({"main": {"startLifetime": 1, "startSpeed": 2, "gravityModifier": 1,
        "startColor": [1, 0.5, 0, 1], "startSize": 2}, "emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": 1}]},
        "shape": {"enabled": false}, "sizeOverLifetime": {"enabled": true, "size": {"keys": [[0, 1], [1, 0]], "interpolation": "linear"}},
        "colorOverLifetime": {"enabled": true, "color": [[0, [1, 1, 1, 1]], [1, [1, 1, 1, 0]]]}, "randomSeed": 3})");
    // The particle has age 0 after this frame, so the five that follow bring it to half of its 1 s
    // life.
    Step(1);  // emitted
    Step(5);  // 0.5 s later
    const Particle& p = ps->particles()[0];
    EXPECT_NEAR(p.position.z, 1.0f, 1e-4f);           // along +Z at 2 units per second
    EXPECT_NEAR(p.velocity.y, -9.81f * 0.5f, 1e-3f);  // gravity
    EXPECT_NEAR(p.size, 1.0f, 1e-4f);                 // half its start size at half its life
    // The gradient multiplies the start colour: alpha is 1 * 0.5 here, green is 0.5 * 1 below.
    EXPECT_NEAR(p.color.a, 0.5f, 1e-4f);
    EXPECT_NEAR(p.color.g, 0.5f, 1e-4f);
}

TEST_F(ParticleSystemTest, BadSettingsAreReportedFieldByFieldAndBounded) {
    // Built without Make, whose callback would turn each reported field into a failure.
    GameObject* go = GameObject::Create("Bad");
    auto* ps = go->AddComponent<ParticleSystem>();
    std::vector<std::string> errors;
    ps->ReadJson(
        nlohmann::ordered_json::parse(R"({"main": {"duration": 2, "startLifetime": -1, "startSpeed": "fast",
        "startSize": [1, "x"], "maxParticles": 5000000, "simulationSpace": "Moon"},
        "emission": {"rateOverTime": -3, "bursts": [{"time": 0, "count": -2}]}, "shape": {"radius": -1, "scale": [1, 2]},
        "colorOverLifetime": {"color": [[0, "red"]]}, "randomSeed": -4})"),
        [&](const std::string& f, const std::string&) { errors.push_back(f); });
    // The order is that of the reader's checks, not of the JSON text, where maxParticles stands
    // before simulationSpace. The bad colour key gives two reports, one for its value and one for
    // the gradient as a whole.
    std::vector<std::string> expected = {"main.startLifetime",
                                         "main.startSpeed",
                                         "main.startSize[1]",
                                         "main.simulationSpace",
                                         "main.maxParticles",
                                         "emission.rateOverTime",
                                         "emission.bursts[0].count",
                                         "shape.radius",
                                         "shape.scale",
                                         "colorOverLifetime.color[0][1]",
                                         "colorOverLifetime.color",
                                         "randomSeed"};
    EXPECT_EQ(errors, expected);
    EXPECT_EQ(ps->main.duration, 2);                                       // the good values load
    EXPECT_EQ(ps->main.startLifetime.max, 5);                              // the bad ones keep their defaults
    EXPECT_EQ(ps->main.maxParticles, ParticleSystem::kMaxParticlesLimit);  // capped
    // Set directly, past the checks in ReadJson: 1e9 per second asks for 1e8 particles in one 0.1
    // s frame, and emission itself has to stop at the limit.
    ps->emission.rateOverTime = MinMaxCurve(1e9f);
    ps->Play();
    Step(1);
    EXPECT_EQ(ps->particleCount(), ParticleSystem::kMaxParticlesLimit);
}

}  // namespace
