// How long Allegro takes to read each full-screen picture into the game's
// 32-bit format. The sky is read on every frame of play, so its figure adds
// straight to the frame period; the name-entry picture is read on every key.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "headless.h"
#include "shell/catalogue.h"
#include "shell/platform.h"

namespace {

void load_picture_file(benchmark::State& state, const char* stored) {
    const std::string file = std::string(GAME_DIR) + "/" + platform_path(stored);
    for (auto _ : state) {
        BITMAP* picture = load_bitmap(file.c_str(), nullptr);
        if (!picture) {
            state.SkipWithError(("cannot load " + file).c_str());
            return;
        }
        destroy_bitmap(picture);
    }
}

}  // namespace

BENCHMARK_CAPTURE(load_picture_file, sky, path::SKY)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(load_picture_file, MENU2, path::MENU_BACKGROUND)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(load_picture_file, buffer, path::MOUSE_LAYER)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(load_picture_file, menu_points, path::POINTS_BACKGROUND)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(load_picture_file, recordes, path::RECORDS_BACKGROUND)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(load_picture_file, WriteName, path::NAME_ENTRY)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    start_headless_allegro();  // in 32-bit colour, as the game: every picture is converted to it
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
