// Synthesises a list of words with one of flite's English voices, one RIFF file per word, at the
// game's pace. voices.sh runs it once per voice and hands the files to the recogniser.
//
//   flite_words VOICE WORDS-PER-MINUTE OUT-DIR < words.txt
//
// VOICE is kal, kal16, slt, rms or awb. The words (one a line) become OUT-DIR/000.wav,
// OUT-DIR/001.wav, ... in input order. On standard error it reports how long the voice took to
// register and the median synthesis time of a word.

#include "timing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <flite/flite.h>

extern "C" {
cst_voice *register_cmu_us_kal(const char *voxdir);
cst_voice *register_cmu_us_kal16(const char *voxdir);
cst_voice *register_cmu_us_slt(const char *voxdir);
cst_voice *register_cmu_us_rms(const char *voxdir);
cst_voice *register_cmu_us_awb(const char *voxdir);
}

namespace {

struct VoiceEntry {
    const char *name;
    cst_voice *(*reg)(const char *);
};

const VoiceEntry kVoices[] = {{"kal", register_cmu_us_kal},
                              {"kal16", register_cmu_us_kal16},
                              {"slt", register_cmu_us_slt},
                              {"rms", register_cmu_us_rms},
                              {"awb", register_cmu_us_awb}};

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
    const VoiceEntry *entry = nullptr;
    for (const VoiceEntry &v : kVoices)
        if (std::strcmp(v.name, argv[1]) == 0)
            entry = &v;
    const double wpm = std::atof(argv[2]);
    if (!entry || wpm <= 0) {
        std::fprintf(stderr, "unknown voice %s or bad pace %s\n", argv[1], argv[2]);
        return 2;
    }
    const std::string outDir = argv[3];

    flite_init();
    const double wall0 = bench::wallNs(), cpu0 = bench::threadCpuNs();
    cst_voice *voice = entry->reg(nullptr);
    const double registerWallMs = (bench::wallNs() - wall0) / 1e6;
    const double registerCpuMs = (bench::threadCpuNs() - cpu0) / 1e6;
    if (!voice) {
        std::fprintf(stderr, "voice %s did not register\n", entry->name);
        return 1;
    }
    feat_set_float(voice->features, "duration_stretch", float(kNormalWordsPerMinute / wpm));

    std::vector<double> synthNs;
    std::string word;
    int index = 0;
    while (std::getline(std::cin, word)) {
        if (word.empty())
            continue;
        const double t0 = bench::threadCpuNs();
        cst_wave *wave = flite_text_to_wave(word.c_str(), voice);
        synthNs.push_back(bench::threadCpuNs() - t0);
        char name[32];
        std::snprintf(name, sizeof name, "/%03d.wav", index++);
        if (!wave || cst_wave_save_riff(wave, (outDir + name).c_str()) != 0) {
            std::fprintf(stderr, "could not synthesise or save \"%s\"\n", word.c_str());
            return 1;
        }
        delete_wave(wave);
    }
    std::fprintf(stderr,
                 "%s: register %.1f ms wall, %.1f ms CPU; %d words, synthesis median %.2f ms "
                 "CPU, p90 %.2f ms\n",
                 entry->name, registerWallMs, registerCpuMs, index, bench::median(synthNs) / 1e6,
                 bench::percentile(synthNs, 0.9) / 1e6);
    return 0;
}
