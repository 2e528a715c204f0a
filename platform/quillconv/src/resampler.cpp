#include "resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quillconv {

Resampler::Resampler(double inRate, double outRate)
    : step_(inRate / outRate),
      cutoff_(std::min(1.0, outRate / inRate) * 0.94),
      half_(static_cast<int>(std::ceil(12.0 / cutoff_))) {}

float Resampler::At(double position) const {
    long long centre = static_cast<long long>(std::floor(position));
    double sum = 0;
    for (long long k = centre - half_ + 1; k <= centre + half_; ++k) {
        long long i = k - base_;
        if (k < 0 || i < 0 || i >= static_cast<long long>(buffer_.size())) continue;  // silence
        double x = position - static_cast<double>(k);
        double a = std::numbers::pi * x / half_;
        double window = 0.42 + 0.5 * std::cos(a) + 0.08 * std::cos(2 * a);
        double arg = std::numbers::pi * cutoff_ * x;
        double sinc = std::abs(arg) < 1e-9 ? 1.0 : std::sin(arg) / arg;
        sum += buffer_[static_cast<std::size_t>(i)] * cutoff_ * sinc * window;
    }
    return static_cast<float>(sum);
}

// Every output whose kernel ends before inputEnd; then the inputs no later output needs go.
void Resampler::Produce(long long inputEnd, std::vector<float>& out) {
    for (;;) {
        double position = static_cast<double>(produced_) * step_;
        if (static_cast<long long>(std::floor(position)) + half_ >= inputEnd) break;
        out.push_back(At(position));
        ++produced_;
    }
    long long keepFrom = static_cast<long long>(std::floor(static_cast<double>(produced_) * step_)) - half_;
    if (keepFrom > base_) {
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
    long long wanted = static_cast<long long>(std::ceil(static_cast<double>(total_) / step_));
    while (produced_ < wanted) {
        out.push_back(At(static_cast<double>(produced_) * step_));
        ++produced_;
    }
}

}  // namespace quillconv
