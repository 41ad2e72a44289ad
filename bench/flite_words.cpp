// Synthesises a list of words with one of flite's English voices, one RIFF file per word, at the
// game's pace. voices.sh runs it once per voice and hands the files to the recogniser.
//
//   flite_words VOICE WORDS-PER-MINUTE OUT-DIR < words.txt
//
// VOICE is kal, kal16, slt, rms or awb. The words (one a line) become OUT-DIR/000.wav,
// OUT-DIR/001.wav, ... in input order. The voice's library is opened at run time, as the game
// opens it. On standard error it reports how long loading and registering the voice took, the
// first word (which also pages the voice in) and the median synthesis time of a word.

#include "timing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <iostream>
#include <string>
#include <vector>

#include <flite/flite.h>

namespace {

const char *const kVoices[] = {"kal", "kal16", "slt", "rms", "awb"};

// flite's normal pace in words a minute; the game stretches every sound by 175 / its pace, the
// same stretch its rate rule gives flite below the normal pace.
constexpr double kNormalWordsPerMinute = 175.0;

} // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s kal|kal16|slt|rms|awb WORDS-PER-MINUTE OUT-DIR < words\n",
                     argv[0]);
        return 2;
    }
    const char *name = nullptr;
    for (const char *v : kVoices)
        if (std::strcmp(v, argv[1]) == 0)
            name = v;
    const double wpm = std::atof(argv[2]);
    if (!name || wpm <= 0) {
        std::fprintf(stderr, "unknown voice %s or bad pace %s\n", argv[1], argv[2]);
        return 2;
    }
    const std::string outDir = argv[3];

    // The voice is loaded as the game loads it: its library opened at run time, then registered.
    const double wall0 = bench::wallNs(), cpu0 = bench::threadCpuNs();
    const std::string library = std::string("libflite_cmu_us_") + name + ".so.1";
    void *handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    using Register = cst_voice *(*)(const char *);
    const auto reg = handle ? reinterpret_cast<Register>(
                                  dlsym(handle, (std::string("register_cmu_us_") + name).c_str()))
                            : nullptr;
    if (!reg) {
        std::fprintf(stderr, "cannot load %s: %s\n", library.c_str(), dlerror());
        return 1;
    }
    flite_init();
    cst_voice *voice = reg(nullptr);
    const double loadWallMs = (bench::wallNs() - wall0) / 1e6;
    const double loadCpuMs = (bench::threadCpuNs() - cpu0) / 1e6;
    if (!voice) {
        std::fprintf(stderr, "voice %s did not register\n", name);
        return 1;
    }
    feat_set_float(voice->features, "duration_stretch", float(kNormalWordsPerMinute / wpm));

    std::vector<double> synthNs;
    double firstWallMs = 0;
    std::string word;
    int index = 0;
    while (std::getline(std::cin, word)) {
        if (word.empty())
            continue;
        const double w0 = bench::wallNs(), t0 = bench::threadCpuNs();
        cst_wave *wave = flite_text_to_wave(word.c_str(), voice);
        synthNs.push_back(bench::threadCpuNs() - t0);
        if (index == 0)
            firstWallMs = (bench::wallNs() - w0) / 1e6;
        char file[32];
        std::snprintf(file, sizeof file, "/%03d.wav", index++);
        if (!wave || cst_wave_save_riff(wave, (outDir + file).c_str()) != 0) {
            std::fprintf(stderr, "could not synthesise or save \"%s\"\n", word.c_str());
            return 1;
        }
        delete_wave(wave);
    }
    if (synthNs.empty())
        return 0;
    std::fprintf(stderr,
                 "%s: load and register %.2f ms wall, %.2f ms CPU; first word %.1f ms wall, "
                 "%.1f ms CPU; %d words, synthesis median %.1f ms CPU, p90 %.1f ms\n",
                 name, loadWallMs, loadCpuMs, firstWallMs, synthNs.front() / 1e6, index,
                 bench::median(synthNs) / 1e6, bench::percentile(synthNs, 0.9) / 1e6);
    return 0;
}
