// A full chip repair on the sample content, headless: the swipe, three chips into the box,
// three good chips laid in and the cover back, played by injected touches. Reports the
// median and the 99th percentile of the frame time (the module, its tweens, the animator,
// physics and a ray cast per tap) over every frame of the run.
#include <algorithm>
#include <chrono>
#include <filesystem>

#include "SampleContent.h"
#include "engine/assets/Prefab.h"
#include "engine/input/InputEvents.h"
#include "engine/render/Camera.h"
#include "repair/PhoneChipModule.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// The module and this loop take turns: the callbacks start each later stage, the loop answers each
// new interactive step with one tap, and PlayerLoop::Step moves everything on until the last
// callback sets done.
void BM_ChipRepairRun(benchmark::State& state) {
    fs::path root = bench::TempDir("repair");
    if (auto r = client::BuildContent(bench::SampleContentOptions(root)); !r.ok)
        return state.SkipWithError(r.error.c_str());
    PlayerLoop::ResetWorld();
    Screen::SetResolution(720, 1280);
    Application::SetPointerFamily(PointerFamily::Touch);
    auto* mgr = bench::StartAssetManager(root);

    std::vector<double> frames;
    for (auto _ : state) {
        GameObject* stage = InstantiateObject(mgr->LoadAsset("Repair/Stage.prefab"));
        GameObject* phone =
            InstantiateObject(mgr->LoadAsset("Models/Phone/Phone.prefab"), stage->transform());
        if (!phone) return state.SkipWithError("the sample content did not load");
        phone->transform()->SetLocalEulerAngles({90, 0, 0});
        auto* m = phone->AddComponent<client::PhoneChipModule>();
        bool done = false;
        int held = 0;
        // The stages chain through these names: the cover coming off starts the pick-up, the last
        // good chip shown in place starts the cover's return, and the cover being back ends the
        // frame loop.
        m->InitCallBack([&](std::string w) {
            if (w == "BackOffOK") m->ReadyPickUp("Repair/Hand.prefab", "Repair/ChipBox.prefab");
            if (w == "PutInShowOK") m->PutBackShell({0, 0, -0.07f});
            if (w == "PutBackShellOK") done = true;
        });
        m->ReadyPhoneChips(false, {"Chip1", "Chip2", "Chip3"}, "Textures/chip_good.png");
        // Taken before the first frame runs, while the old chips still lie in their places; the
        // good chips are laid at these points later.
        std::vector<Vector3> places;
        for (const char* n : {"Chip1", "Chip2", "Chip3"})
            places.push_back(phone->transform()->Find(n)->position());
        // Projects the world point through the main camera, then presses and releases at the same
        // pixel with no frame between, so the touch has no travel, unlike the swipe below.
        auto tap = [&](Vector3 world) {
            Vector3 s = Camera::main()->WorldToScreenPoint(world);
            InputInjector::TouchBegin(0, s.x, s.y);
            InputInjector::TouchEnd(0, s.x, s.y);
        };
        InputInjector::TouchBegin(0, 360, 400);
        InputInjector::TouchEnd(0, 360, 560);
        int prevStep = -1;
        // The cap, 100 seconds of game time at 60 steps a second, turns a run that gets stuck into
        // an error instead of an endless loop.
        for (int frame = 0; frame < 6000 && !done; ++frame) {
            int step = m->m_step;
            if (step != prevStep) {  // a new interactive step: one tap for it
                prevStep = step;
                if (step == client::PhoneChipModule::PICKUP_STEP) {
                    // Taps the first chip still found under the phone, one per step.
                    for (int i = 0; i < 3; ++i)
                        if (Transform* c = phone->transform()->Find("Chip" + std::to_string(i + 1))) {
                            tap(c->position());
                            break;
                        }
                } else if (step == client::PhoneChipModule::PICKBACK_STEP) {
                    // A good chip not yet parented to the phone is still to be laid in. Its index
                    // is kept in held, so the put-in step taps the matching place: held 1 goes to
                    // where Chip2 was.
                    for (int i = 0; i < 3; ++i)
                        if (m->m_goodChips[size_t(i)]->transform()->parent() != phone->transform()) {
                            held = i;
                            tap(m->m_goodChips[size_t(i)]->transform()->position());
                            break;
                        }
                } else if (step == client::PhoneChipModule::PUTIN_STEP) {
                    tap(places[size_t(held)]);
                }
            }
            // The clock starts after the taps are chosen and injected, so a sample holds only the
            // frame itself.
            auto t0 = std::chrono::steady_clock::now();
            PlayerLoop::Step(1.0f / 60.0f);
            frames.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
            if (m->m_step != step) prevStep = -1;
        }
        if (!done) return state.SkipWithError("the run did not end");
        DestroyImmediate(stage);
    }
    // Samples of all runs are sorted together; with 1000 of them the median is index 500 and the
    // 99th percentile index 990.
    std::sort(frames.begin(), frames.end());
    state.counters["frames_per_run"] = double(frames.size()) / double(state.iterations());
    state.counters["median_us_per_frame"] = frames[frames.size() / 2];
    state.counters["p99_us_per_frame"] = frames[frames.size() * 99 / 100];
    PlayerLoop::ResetWorld();
    fs::remove_all(root);
}
BENCHMARK(BM_ChipRepairRun)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks(argc, argv);
}
