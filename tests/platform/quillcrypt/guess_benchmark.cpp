// One guess at a telset PIN for someone who holds the installation's key and the eight bytes:
// the cost that stands between him and the PIN (a million guesses for six digits).
#include <quillcrypt/quillcrypt.h>

#include <benchmark/benchmark.h>

namespace {

void BM_GuessWithTheKey(benchmark::State& state)
{
    unsigned char key[32] = {7};
    char bytes[8];
    std::int16_t status = 0;
    Quillcrypt_PwdEncrypt("482913", key, sizeof key, bytes, &status);
    int pin = 0;
    for (auto _ : state) {
        char guess[8];
        std::snprintf(guess, sizeof guess, "%06d", pin++ % 1000000);
        benchmark::DoNotOptimize(Quillcrypt_PwdMatches(guess, key, sizeof key, bytes));
    }
}
BENCHMARK(BM_GuessWithTheKey)->Unit(benchmark::kMillisecond);

}  // namespace
