// WAV import as the library calls it: a minute of CD-quality stereo brought to one 8 kHz
// channel (the resampling kernel is the cost), beside a minute that is already 8 kHz mono (only
// decoding and coding), so the two figures can be compared on any machine.
#include "media_files.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <quillconv/blocks.h>

namespace {

using namespace quillconv;

Bytes MinuteOf(int rate, int channels) {
    test::TempFolder dir;
    const std::string path = dir.Path("minute.wav");
    test::WriteWav(path, test::TestSound(rate, channels, 60.0), rate, channels, SF_FORMAT_PCM_16);
    return test::ReadAll(path);
}

void Convert(benchmark::State& state, int rate, int channels) {
    const Bytes wav = MinuteOf(rate, channels);
    for (auto _ : state) {
        Bytes block;
        if (WavToVoiceBlock(wav, VoiceOptions{}, block) != 0) state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(wav.size()));
}

void MinuteOfCdStereo(benchmark::State& state) { Convert(state, 44100, 2); }
void MinuteOfTelephoneMono(benchmark::State& state) { Convert(state, 8000, 1); }

BENCHMARK(MinuteOfCdStereo)->Unit(benchmark::kMillisecond);
BENCHMARK(MinuteOfTelephoneMono)->Unit(benchmark::kMillisecond);

}  // namespace
