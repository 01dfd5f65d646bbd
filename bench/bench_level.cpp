// Drives real level scenes headless with the forward pedal held and prints what a frame costs, each figure
// as the median over runs with its spread (min–max):
//   - the non-drawing frame (no rendering at all in this pass), its physics layer and the physics
//     engine's own step (b2World::Step) alone, and the frame ÷ Step ratio;
//   - the software frame of the same drive at 1280×720, drawn off-screen (a pass of its own);
//   - a level --long K times as long with K times the actors, over the same stretch, against the original.
// The original and the long drive take turns a few frames at a time, and which goes first alternates from run
// to run, so that neither always runs on a cold cache or in a slow moment of the machine.
// Usage: bench_level [--scene NAME] [--seconds S] [--runs N] [--long K] [--no-render] [--only-long]
// Instruction counts: bench/instructions.sh runs the no-render pass under callgrind.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#endif

#include "app/game_components.h"
#include "level/names.h"
#include "platform/object.h"
#include "platform/prefs.h"
#include "platform/render/offscreen.h"
#include "platform/runner/headless.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "state/save.h"
#include "vehicle/player_move.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

struct Options {
    std::string scene = "level_1_1";
    double seconds = 30;
    int runs = 9;
    int longFactor = 8;
    bool render = true;
    bool onlyLong = false;  // the long drive alone (instruction counts of its frames only)
};

constexpr int kTurnFrames = 50;  // frames a drive runs before the other takes its turn

struct Drive {
    double frameUs = 0, physicsUs = 0, solverUs = 0, logicUs = 0;
    double renderUs = 0, renderP99Us = 0;
    double kept = 1;  // share of the frames that ran without losing their core
    double startMs = 0;  // loading the level and its first frame
    float carX = 0;
    int frames = 0;
};

// A level `k` times as long: the ground repeated end to end (each copy starting where the last one ended)
// and every actor, slow-motion zone and sign repeated with it; the finish moves to the far end.
json longerLevel(json level, int k) {
    json* land = nullptr;
    for (auto& o : level["objects"])
        if (o.value("name", "") == "Land") land = &o;
    if (!land || k <= 1) return level;
    auto& points = (*land)["components"][0]["points"];
    // The walls at both ends stay at the ends; the run between them repeats.
    const json first = points.front(), last = points.back();
    std::vector<json> run(points.begin() + 1, points.end() - 1);
    const float x0 = run.front()[0], y0 = run.front()[1], x1 = run.back()[0], y1 = run.back()[1];
    const float dx = x1 - x0, dy = y1 - y0;
    json tiled = json::array({first});
    for (int c = 0; c < k; ++c)
        for (size_t i = (c == 0 ? 0 : 1); i < run.size(); ++i)
            tiled.push_back({run[i][0].get<float>() + c * dx, run[i][1].get<float>() + c * dy});
    tiled.push_back({last[0].get<float>() + (k - 1) * dx, last[1].get<float>() + (k - 1) * dy});
    points = tiled;
    json copies = json::array();
    for (auto& o : level["objects"]) {
        if (!o.contains("position") || o.contains("set") || o.value("name", "") == "Land") continue;
        if (o.value("name", "") == "Finish") {
            o["position"] = {o["position"][0].get<float>() + (k - 1) * dx, o["position"][1].get<float>() + (k - 1) * dy};
            continue;
        }
        for (int c = 1; c < k; ++c) {
            json copy = o;
            copy["position"] = {o["position"][0].get<float>() + c * dx, o["position"][1].get<float>() + c * dy};
            copies.push_back(copy);
        }
    }
    for (auto& c : copies) level["objects"].push_back(c);
    return level;
}

struct Assets {
    fs::path dir;
    // A folder that links to the shipped assets, with one extra scene.
    Assets(const fs::path& root, const std::string& name, const json& scene) : dir(root / "assets") {
        const fs::path shipped = cr::RuntimeConfig{}.assetDir;
        fs::create_directories(dir / "scenes");
        for (const auto& entry : fs::directory_iterator(shipped))
            if (entry.path().filename() != "scenes") fs::create_directory_symlink(entry.path(), dir / entry.path().filename());
        for (const auto& entry : fs::directory_iterator(shipped / "scenes"))
            fs::create_symlink(entry.path(), dir / "scenes" / entry.path().filename());
        fs::remove(dir / "scenes" / (name + ".json"));
        std::ofstream(dir / "scenes" / (name + ".json")) << scene.dump();
    }
};

// The thread's own CPU time: it does not run on while the thread waits for a core.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Parts {
    double frame = 0, physics = 0, solver = 0, logic = 0;
    void operator+=(const Parts& o) { frame += o.frame, physics += o.physics, solver += o.solver, logic += o.logic; }
    Parts scaled(double k) const { return {frame * k, physics * k, solver * k, logic * k}; }
};

// The frames of one drive. A frame whose wall time runs past its thread's CPU time lost its core for a while
// (on a busy machine, at random): its wall times, the step's inside it included, measure the wait, so it is
// left out. What is left is weighed back by how many physics steps each frame took, so that the longer frames
// with a step, which lose their core more often, keep their share.
class Frames {
public:
    void add(long steps, double wall, double cpu, const Parts& parts) {
        Group& g = groups_[std::clamp<long>(steps, 0, kGroups - 1)];
        ++g.all;
        g.sumAll += parts;
        if (wall - cpu > kSlackSeconds + 0.02 * wall) return;
        ++g.kept;
        g.sumKept += parts;
    }
    // Per frame, over all frames; a kind of frame none of which ran undisturbed counts as it was measured.
    Parts perFrame() const {
        Parts total;
        long all = 0;
        for (const Group& g : groups_) {
            all += g.all;
            total += g.kept > 0 ? g.sumKept.scaled(static_cast<double>(g.all) / g.kept) : g.sumAll;
        }
        return all > 0 ? total.scaled(1.0 / all) : Parts{};
    }
    double keptShare() const {
        long all = 0, kept = 0;
        for (const Group& g : groups_) all += g.all, kept += g.kept;
        return all > 0 ? static_cast<double>(kept) / all : 0;
    }

private:
    static constexpr long kGroups = 4;            // frames with 0, 1, 2 and more steps
    static constexpr double kSlackSeconds = 3e-6;  // the clock reads themselves
    struct Group {
        long all = 0, kept = 0;
        Parts sumAll, sumKept;
    };
    Group groups_[kGroups];
};

// One drive from the start of `scene` with the forward pedal held, taken a number of frames at a time so
// that two drives can take turns; `render` draws each frame off-screen and times it.
class Session {
public:
    Session(const std::string& scene, bool render, const fs::path& assets, fs::path data) : data_(std::move(data)) {
        fs::remove_all(data_);
        cr::RuntimeConfig config;
        if (!assets.empty()) config.assetDir = assets;
        config.dataDir = data_;
        config.echoLog = false;
        config.seed = 1;
        game_ = makeGameRuntime(config, actions_);
        game::Save record;  // a full tank, so the car keeps driving
        record.car_0_5 = 100;
        record.car_0_6 = 100;
        game_->prefs().set("Save", game::writeSaveJson(record));
        loadStart_ = Clock::now();
        if (!game_->loadScene(scene)) {
            std::fprintf(stderr, "cannot load %s\n", scene.c_str());
            std::exit(1);
        }
        if (render) renderer_ = std::make_unique<cr::OffscreenRenderer>(*game_, 1280, 720);
        car_ = game_->activeScene()->findWithTag(game::tags::kCar)->getComponent<game::PlayerMove>();
        car_->moveOxRight();
        frames(1);  // the start: loading and the first frame, before another drive takes its turn
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() {
        renderer_.reset();
        game_.reset();
        fs::remove_all(data_);
    }

    void frames(int count) {
        cr::Runtime& runtime = *game_;
        for (int n = 0; n < count; ++n, ++done_) {
            const cr::FrameTimings before = runtime.timings();
            const double cpuStart = threadCpuSeconds();
            const auto wallStart = Clock::now();
            runtime.frame(1.0 / 60);
            const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
            const double cpu = threadCpuSeconds() - cpuStart;
            if (done_ == 0) {
                // The first frame builds the physics world: it belongs to the start, not to the per-frame cost.
                startMs_ = std::chrono::duration<double, std::milli>(Clock::now() - loadStart_).count();
                CALLGRIND_ZERO_STATS;  // under callgrind, instruction counts start here too
                continue;
            }
            const cr::FrameTimings& after = runtime.timings();
            frames_.add(after.physicsSteps - before.physicsSteps, wall, cpu,
                        {wall, after.physicsSeconds - before.physicsSeconds,
                         after.solverSeconds - before.solverSeconds, after.logicSeconds - before.logicSeconds});
            if (renderer_) {
                const auto start = Clock::now();
                renderer_->render(runtime.activeScene());
                draws_.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            }
        }
    }
    int framesDone() const { return done_; }

    Drive result() const {
        Drive out;
        out.frames = done_;
        out.startMs = startMs_;
        const Parts per = frames_.perFrame();
        out.frameUs = per.frame * 1e6;
        out.physicsUs = per.physics * 1e6;
        out.solverUs = per.solver * 1e6;
        out.logicUs = per.logic * 1e6;
        out.kept = frames_.keptShare();
        if (!draws_.empty()) {
            // The first frames rasterise every sprite: the warm frames are what a player sees each frame.
            std::vector<double> warm(draws_.begin() + std::min<size_t>(draws_.size() - 1, 30), draws_.end());
            std::sort(warm.begin(), warm.end());
            out.renderUs = warm[warm.size() / 2];
            out.renderP99Us = warm[std::min(warm.size() - 1, warm.size() * 99 / 100)];
        }
        out.carX = car_->object().position().x;
        return out;
    }

private:
    fs::path data_;
    cr::ScriptActions actions_;
    std::unique_ptr<cr::Runtime> game_;
    std::unique_ptr<cr::OffscreenRenderer> renderer_;
    game::PlayerMove* car_ = nullptr;
    Clock::time_point loadStart_;
    double startMs_ = 0;
    int done_ = 0;
    Frames frames_;
    std::vector<double> draws_;
};

// Drives that take turns, `chunk` frames at a time, until each has run `frames`: a change in the machine's
// speed meanwhile falls on all of them alike. The first to go alternates with `first`.
void takeTurns(std::vector<Session*> sessions, int frames, int chunk, int first) {
    std::rotate(sessions.begin(), sessions.begin() + first % sessions.size(), sessions.end());
    for (int done = 0; done < frames; done += chunk)
        for (Session* s : sessions) s->frames(std::min(chunk, frames - done));
}

struct Spread {
    double median, lo, hi;
};
Spread spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}
void line(const char* what, const std::vector<double>& values, const char* unit) {
    const Spread s = spread(values);
    std::printf("  %-34s %9.2f %-3s  (%.2f .. %.2f, spread %+.1f%% / %+.1f%%)\n", what, s.median, unit, s.lo, s.hi,
                s.median > 0 ? 100 * (s.lo / s.median - 1) : 0, s.median > 0 ? 100 * (s.hi / s.median - 1) : 0);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--scene") o.scene = next();
        else if (a == "--seconds") o.seconds = std::max(1.0, std::atof(next()));
        else if (a == "--runs") o.runs = std::max(1, std::atoi(next()));
        else if (a == "--long") o.longFactor = std::max(1, std::atoi(next()));
        else if (a == "--no-render") o.render = false;
        else if (a == "--only-long") o.onlyLong = true, o.render = false;
        else {
            std::fprintf(stderr, "usage: bench_level [--scene NAME] [--seconds S] [--runs N] [--long K] [--no-render] [--only-long]\n");
            return 2;
        }
    }
    const fs::path root = fs::temp_directory_path() / ("craterrun_bench_level_" + std::to_string(::getpid()));
    fs::remove_all(root);
    std::ifstream in(fs::path(cr::RuntimeConfig{}.assetDir) / "scenes" / (o.scene + ".json"));
    const json original = json::parse(in, nullptr, false);
    if (original.is_discarded()) {
        std::fprintf(stderr, "cannot read the scene %s\n", o.scene.c_str());
        return 1;
    }
    const std::string longName = o.scene;  // same name: the same rewards and rules, only longer
    Assets longAssets(root / "long", longName, longerLevel(original, o.longFactor));

    std::vector<double> start, kept, frame, physics, solver, logic, ratio, layerRatio, render, renderP99, longFrame, longRatio;
    float carX = 0;
    for (int r = 0; r < o.runs; ++r) {
        // The plain and the long drive take turns; the drawn one, whose frames are far longer, runs on its own.
        // Which goes first alternates from run to run.
        const int frames = static_cast<int>(o.seconds * 60);
        Drive plain, drawn, longer;
        auto drawnPass = [&] {
            Session s(o.scene, true, {}, root / "drawn");
            s.frames(frames - 1);
            drawn = s.result();
        };
        if (o.render && r % 2) drawnPass();
        {
            std::unique_ptr<Session> plainDrive, longDrive;
            std::vector<Session*> turns;
            if (!o.onlyLong) turns.push_back((plainDrive = std::make_unique<Session>(o.scene, false, fs::path{}, root / "plain")).get());
            if (o.longFactor > 1)
                turns.push_back((longDrive = std::make_unique<Session>(longName, false, longAssets.dir, root / "long_data")).get());
            takeTurns(turns, frames - 1, kTurnFrames, r);
            if (plainDrive) plain = plainDrive->result();
            if (longDrive) longer = longDrive->result();
        }
        if (o.render && !(r % 2)) drawnPass();
        if (!o.onlyLong) {
            start.push_back(plain.startMs);
            kept.push_back(100 * plain.kept);
            frame.push_back(plain.frameUs);
            physics.push_back(plain.physicsUs);
            solver.push_back(plain.solverUs);
            logic.push_back(plain.logicUs);
            ratio.push_back(plain.frameUs / plain.solverUs);
            layerRatio.push_back(plain.physicsUs / plain.solverUs);
            carX = plain.carX;
        }
        if (o.longFactor > 1) {
            longFrame.push_back(longer.frameUs);
            if (!o.onlyLong) longRatio.push_back(longer.frameUs / plain.frameUs);
        }
        if (o.render) {
            render.push_back(drawn.renderUs);
            renderP99.push_back(drawn.renderP99Us);
        }
    }
    if (!o.onlyLong) {
        std::printf("%s, %d runs of %.0f s of game time (%d frames), forward held; the car reached x = %.1f m\n",
                    o.scene.c_str(), o.runs, o.seconds, static_cast<int>(o.seconds * 60), carX);
        line("headless start: load + first frame", start, "ms");
        std::printf("no-render pass, per frame (frames that lost their core meanwhile left out, see below):\n");
        line("whole frame (no drawing)", frame, "us");
        line("  physics layer", physics, "us");
        line("  b2World::Step alone", solver, "us");
        line("  game logic", logic, "us");
        line("whole frame / b2World::Step", ratio, "x");
        line("physics layer / b2World::Step", layerRatio, "x");
        line("frames kept (ran undisturbed)", kept, "%");
    }
    if (o.render) {
        std::printf("render pass (off-screen 1280x720, software renderer), per warm frame:\n");
        line("software frame, median", render, "us");
        line("software frame, p99", renderP99, "us");
    }
    if (o.longFactor > 1) {
        std::printf("%dx as long with %dx the actors, same %.0f s stretch, taking turns with the original:\n",
                    o.longFactor, o.longFactor, o.seconds);
        line("whole frame (no drawing)", longFrame, "us");
        if (!o.onlyLong) line("long / original", longRatio, "x");
    }
    fs::remove_all(root);
    return 0;
}
