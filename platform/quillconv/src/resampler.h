// Sample-rate conversion by band-limited interpolation: every output sample is the input
// weighted by a windowed sinc whose cut-off lies below the lower of the two Nyquist
// frequencies, so converting down to 8 kHz leaves no aliases in the telephone band.
#pragma once

#include <cstddef>
#include <vector>

namespace quillconv {

class Resampler {
public:
    Resampler(double inRate, double outRate);
    // Appends the outputs that the inputs so far determine.
    void Push(const float* in, std::size_t count, std::vector<float>& out);
    // The remaining outputs, as if silence followed the last input.
    void Finish(std::vector<float>& out);

private:
    float At(double position) const;
    float Kernel(double distance) const;
    void Produce(long long inputEnd, std::vector<float>& out);

    double step_;    // input samples per output sample
    double cutoff_;  // of the input's Nyquist frequency
    int half_;       // the kernel reaches this many input samples either side
    // The kernel from distance 0 to half_ in steps of 1 / kPhases of an input sample, read
    // between its entries by straight lines: no sine or cosine per tap.
    static constexpr int kPhases = 512;
    std::vector<float> kernel_;
    std::vector<float> buffer_;
    long long base_ = 0;  // input index of buffer_[0]
    long long total_ = 0;
    long long produced_ = 0;
};

}  // namespace quillconv
