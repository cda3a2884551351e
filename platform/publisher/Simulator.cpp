/*
 * Keeps one process-wide state: the script, a call count per operation and a queue of callbacks
 * waiting for their time. Next counts a call and picks its entry, DelayOf reads the wait from that
 * entry, and After queues the answer, which a hook in the player loop's input phase runs once it
 * is due. The first access to the state installs that hook. Loading or setting a script restarts
 * the counts but leaves queued callbacks alone.
 */
#include "publisher/Simulator.h"

#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Time.h"

namespace publisher {
namespace {

struct Pending {
    // An absolute unscaled time in seconds, not a remaining wait.
    double due;
    int64_t frame;  // the frame count when it was asked
    std::function<void()> fn;
};

struct State {
    nlohmann::json script = nlohmann::json::object();
    std::map<std::string, int> calls;
    std::vector<Pending> pending;
    bool hooked = false;
};

void RunDue();

// The flag goes up before the hooks are added, so they are added once. A player loop reset drops
// the counts and the queue but keeps the script.
State& SimulatorState() {
    static auto* s = new State();
    if (!s->hooked) {
        s->hooked = true;
        engine::PlayerLoop::AddHook(engine::LoopPhase::Input, 50, RunDue);
        engine::PlayerLoop::onReset().Add([] {
            SimulatorState().pending.clear();
            SimulatorState().calls.clear();
        });
    }
    return *s;
}

void RunDue() {
    State& s = SimulatorState();
    if (s.pending.empty()) return;
    double now = engine::Time::unscaledTimeAsDouble();
    int64_t frame = engine::Time::frameCount64();
    // Callbacks may schedule more: take the due ones out first, in order of their due time.
    std::vector<Pending> due;
    for (auto it = s.pending.begin(); it != s.pending.end();) {
        if (it->due <= now + 1e-9 && it->frame <= frame) {
            due.push_back(std::move(*it));
            it = s.pending.erase(it);
        } else {
            ++it;
        }
    }
    // Stable, so callbacks due at the same time run in the order they were queued: due times 2.0,
    // 1.5, 1.5 run as second, third, first.
    std::stable_sort(due.begin(), due.end(),
                     [](const Pending& a, const Pending& b) { return a.due < b.due; });
    for (auto& p : due) p.fn();
}

}  // namespace

bool Simulator::LoadScript(const std::string& path) {
    State& s = SimulatorState();
    // Cleared before any check, so a failed load leaves the default script and not the previous
    // one.
    s.script = nlohmann::json::object();
    s.calls.clear();
    if (path.empty()) return true;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine::Debug::LogError("Publisher simulator: cannot read '" + path + "'; every call succeeds");
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, bad JSON comes back as a discarded value for the test below.
    auto j = nlohmann::json::parse(text.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        engine::Debug::LogError("Publisher simulator: '" + path +
                                "' is not a JSON object; every call succeeds");
        return false;
    }
    s.script = std::move(j);
    return true;
}

void Simulator::SetScript(nlohmann::json script) {
    State& s = SimulatorState();
    s.script = script.is_object() ? std::move(script) : nlohmann::json::object();
    s.calls.clear();
}

const nlohmann::json& Simulator::script() {
    return SimulatorState().script;
}

nlohmann::json Simulator::Entry(const std::string& operation, int n) {
    const auto& s = script();
    auto it = s.find(operation);
    if (it == s.end()) return nlohmann::json::object();
    if (it->is_array()) {
        if (it->empty()) return nlohmann::json::object();
        // Past the end the last entry repeats: with three entries, n = 5 gives min(5, 2) = 2.
        const auto& e = (*it)[size_t(std::min<int>(n, int(it->size()) - 1))];
        return e.is_object() ? e : nlohmann::json::object();
    }
    return it->is_object() ? *it : nlohmann::json::object();
}

nlohmann::json Simulator::Next(const std::string& operation) {
    // A new key starts at 0 and the old value is used, so the first call gets entry 0.
    int n = SimulatorState().calls[operation]++;
    return Entry(operation, n);
}

int Simulator::CallCount(const std::string& operation) {
    auto& calls = SimulatorState().calls;
    auto it = calls.find(operation);
    return it == calls.end() ? 0 : it->second;
}

double Simulator::DelayOf(const nlohmann::json& entry) {
    auto it = entry.find("delay");
    // The entry's own number wins even when it is 0; a negative one counts as 0.
    if (it != entry.end() && it->is_number()) return std::max(0.0, it->get<double>());
    return std::max(0.0, Value<double>("delay", 0.0));
}

void Simulator::After(double seconds, std::function<void()> fn) {
    SimulatorState().pending.push_back({engine::Time::unscaledTimeAsDouble() + std::max(0.0, seconds),
                                        engine::Time::frameCount64(), std::move(fn)});
}

size_t Simulator::PendingCount() {
    return SimulatorState().pending.size();
}

void Simulator::Reset() {
    State& s = SimulatorState();
    s.script = nlohmann::json::object();
    s.calls.clear();
    s.pending.clear();
}

}  // namespace publisher
