/*
 * Tabulates one side of a symmetric windowed sinc, then computes each output as a weighted sum of
 * buffered inputs. Push emits the outputs whose whole kernel lies within the input received and
 * drops inputs that are no longer needed. Finish emits the rest with zeros beyond the end, so it
 * comes after the last Push.
 */
#include "resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quillconv {

// half_ is computed from cutoff_, so the members must stay declared in this order. From 16000 to
// 8000 Hz, step_ is 2, cutoff_ 0.47 and half_ 26.
Resampler::Resampler(double inRate, double outRate)
    : step_(inRate / outRate),
      cutoff_(std::min(1.0, outRate / inRate) * 0.94),
      half_(static_cast<int>(std::ceil(12.0 / cutoff_))) {
    // Blackman-windowed sinc; 0 from half_ on, where the window closes.
    kernel_.resize(static_cast<std::size_t>(half_) * kPhases + 2, 0.0f);
    // The last two entries stay 0, so a distance of exactly half_ still has a right-hand neighbour
    // to interpolate with.
    for (std::size_t i = 0; i + 2 < kernel_.size(); ++i) {
        double x = static_cast<double>(i) / kPhases;
        double a = std::numbers::pi * x / half_;
        double window = 0.42 + 0.5 * std::cos(a) + 0.08 * std::cos(2 * a);
        double arg = std::numbers::pi * cutoff_ * x;
        double sinc = i == 0 ? 1.0 : std::sin(arg) / arg;
        kernel_[i] = static_cast<float>(cutoff_ * sinc * window);
    }
}

float Resampler::Kernel(double distance) const {
    double at = std::abs(distance) * kPhases;
    auto i = static_cast<std::size_t>(at);
    if (i + 1 >= kernel_.size()) return 0.0f;
    float frac = static_cast<float>(at - static_cast<double>(i));
    return kernel_[i] + frac * (kernel_[i + 1] - kernel_[i]);
}

float Resampler::At(double position) const {
    long long centre = static_cast<long long>(std::floor(position));
    float sum = 0;
    for (long long k = centre - half_ + 1; k <= centre + half_; ++k) {
        long long i = k - base_;
        if (k < 0 || i < 0 || i >= static_cast<long long>(buffer_.size())) continue;  // silence
        sum += buffer_[static_cast<std::size_t>(i)] * Kernel(position - static_cast<double>(k));
    }
    return sum;
}

// Every output whose kernel ends before inputEnd; then the inputs no later output needs go.
void Resampler::Produce(long long inputEnd, std::vector<float>& out) {
    for (;;) {
        // Multiplied out afresh for each output, so rounding errors do not add up over a long
        // recording.
        double position = static_cast<double>(produced_) * step_;
        if (static_cast<long long>(std::floor(position)) + half_ >= inputEnd) break;
        out.push_back(At(position));
        ++produced_;
    }
    long long keepFrom = static_cast<long long>(std::floor(static_cast<double>(produced_) * step_)) - half_;
    if (keepFrom > base_) {
        // With a large step_ the next output may start beyond everything buffered; the cap then
        // leaves base_ at the index of the next input to arrive.
        std::size_t drop = static_cast<std::size_t>(std::min<long long>(keepFrom - base_, static_cast<long long>(buffer_.size())));
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(drop));
        base_ += static_cast<long long>(drop);
    }
}

void Resampler::Push(const float* in, std::size_t count, std::vector<float>& out) {
    buffer_.insert(buffer_.end(), in, in + count);
    total_ += static_cast<long long>(count);
    Produce(total_, out);
}

void Resampler::Finish(std::vector<float>& out) {
    // Rounded up: at step_ 2, 100 inputs give 50 outputs and 101 give 51.
    long long wanted = static_cast<long long>(std::ceil(static_cast<double>(total_) / step_));
    while (produced_ < wanted) {
        out.push_back(At(static_cast<double>(produced_) * step_));
        ++produced_;
    }
}

}  // namespace quillconv
