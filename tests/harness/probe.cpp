// A stand-in for the game in the harness's own tests: makes the calls the
// shim watches and reports what it measured on standard output.
#include <allegro.h>

#include <chrono>
#include <cstdio>
#include <fstream>

namespace {
long timed_rest(unsigned int ms) {
    auto start = std::chrono::steady_clock::now();
    rest(ms);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
        .count();
}
}  // namespace

int main(int argc, char** argv) {
    if (allegro_init() != 0) return 3;
    install_timer();
    install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr);
    std::printf("rest1000 %ld\nrest50 %ld\nargs %d\n", timed_rest(1000), timed_rest(50), argc - 1);
    std::ifstream("docs/stream.txt");
    if (FILE* f = std::fopen("docs/c_file.txt", "r")) std::fclose(f);
    SAMPLE* click = load_wav("sounds/click.wav");
    play_sample(click, 200, 64, 1000, 0);
    allegro_message("%s", argc > 1 ? argv[1] : "two\nlines");
    return 7;
}
END_OF_MAIN()
