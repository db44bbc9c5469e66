// One frame of play, as the play loop runs it, against the floor of copying a
// frame's bytes once. Run from anywhere: it reads the generated game folder.
#include <allegro.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "headless.h"
#include "play/balloon_field.h"
#include "play/frame.h"
#include "shell/catalogue.h"
#include "shell/resources.h"

// The frame's 50 ms pause is not its work.
void rest(unsigned int) {}

namespace {

constexpr std::size_t kFrameBytes = 800 * 600 * 4;

void BM_Frame(benchmark::State& state) {
    PlayState play;
    MainAssets assets;
    assets.mouseLayer = load_picture(path::MOUSE_LAYER);
    load();
    if (!assets.mouseLayer || !ballon[0]) {
        state.SkipWithError("the game's pictures are missing");
        return;
    }
    play.balloonCount = kBalloonSlots;
    for (int i = 0; i < kBalloonSlots; ++i) Create_Ballon(play.balloonX, play.balloonY, i);
    for (auto _ : state) {
        play.lives = 5;  // escapes keep respawning the balloons; the game never ends here
        if (!play_frame(play, assets)) {
            state.SkipWithError("a frame failed");
            break;
        }
    }
    release_balloons();
    release(assets.mouseLayer);
    release(assets.sky);
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond);

void BM_CopyFloor(benchmark::State& state) {
    std::vector<char> from(kFrameBytes, 1), to(kFrameBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kFrameBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyFloor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    start_headless_allegro();
    screen = create_bitmap(800, 600);
    if (chdir(GAME_DIR) != 0) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
