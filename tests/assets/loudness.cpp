/*
 * Turns samples into two decibel figures. The integrated level filters them through two biquads,
 * takes the power of overlapping blocks from a running sum of squares, and averages the blocks
 * that pass an absolute gate and then a relative one. The peak works on the unfiltered samples,
 * convolving them with a windowed-sinc filter that is built once and kept.
 */
#include "assets/loudness.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>

namespace loudness {
namespace {

constexpr double block_s = 0.4, step_s = 0.1;
constexpr double absolute_gate = -70.0, relative_gate = -10.0;
constexpr int oversample = 4, taps_per_phase = 32;
constexpr double silence = -std::numeric_limits<double>::infinity();

struct Biquad {
    double b0, b1, b2, a1, a2;

    // The history starts at zero, as if silence came before the sound. The coefficients must
    // already be divided by a0, since nothing here does it.
    std::vector<double> run(const std::vector<double>& x) const {
        std::vector<double> y(x.size());
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            y[i] = b0 * x[i] + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x[i];
            y2 = y1;
            y1 = y[i];
        }
        return y;
    }
};

// The K filter's high shelf, then its high pass, for any sample rate.
Biquad shelf(int rate) {
    // The tangent places the corner at the same frequency whatever the rate.
    const double k = std::tan(std::numbers::pi * 1681.974450955533 / rate);
    const double q = 0.7071752369554196;
    const double vh = std::pow(10.0, 3.999843853973347 / 20);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
}

Biquad high_pass(int rate) {
    const double k = std::tan(std::numbers::pi * 38.13547087602444 / rate);
    const double q = 0.5003270373238773;
    const double a0 = 1 + k / q + k * k;
    // The numerator adds up to zero, so a constant offset in the sound dies away. Unlike the
    // shelf's, it is not divided by a0.
    return {1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
}

double lufs(double power) { return -0.691 + 10 * std::log10(power); }
double power_of(double lufs) { return std::pow(10.0, (lufs + 0.691) / 10); }

// Needs at least one value; none would give 0 / 0.
double mean_of(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return sum / static_cast<double>(values.size());
}

// Windowed-sinc low pass (Blackman window), scaled so that each phase passes unity gain.
std::vector<double> oversampling_filter() {
    constexpr int n = oversample * taps_per_phase;
    std::vector<double> h(n);
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const double t = (i - (n - 1) / 2.0) / oversample;
        const double sinc = t == 0 ? 1.0 : std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
        const double w = 0.42 - 0.5 * std::cos(2 * std::numbers::pi * i / (n - 1)) +
                         0.08 * std::cos(4 * std::numbers::pi * i / (n - 1));
        h[static_cast<std::size_t>(i)] = sinc * w;
        sum += sinc * w;
    }
    // The 128 taps then add up to 4, and the 32 that make one output point to about 1.
    for (double& tap : h) tap *= oversample / sum;
    return h;
}

}  // namespace

double integrated(const std::vector<double>& samples, int rate) {
    const std::vector<double> y = high_pass(rate).run(shelf(rate).run(samples));
    // At 48000 Hz a block is 19200 samples and a step 4800. A sound of 9600 samples becomes one
    // block of 9600.
    const auto block = std::min(static_cast<std::size_t>(std::lround(block_s * rate)), y.size());
    const auto step = static_cast<std::size_t>(std::lround(step_s * rate));
    if (block == 0) return silence;
    // The extra leading zero makes any block's sum one subtraction, including the block at 0.
    std::vector<double> squares(y.size() + 1, 0.0);  // running sum of squares
    for (std::size_t i = 0; i < y.size(); ++i) squares[i + 1] = squares[i] + y[i] * y[i];
    std::vector<double> loud;
    for (std::size_t start = 0; start + block <= y.size(); start += step) {
        const double power = (squares[start + block] - squares[start]) / static_cast<double>(block);
        if (power > power_of(absolute_gate)) loud.push_back(power);
    }
    if (loud.empty()) return silence;
    const double gate = power_of(lufs(mean_of(loud)) + relative_gate);
    // The gate lies below the mean power, so the loudest block stays and the mean below has a
    // value.
    std::erase_if(loud, [gate](double power) { return power <= gate; });
    return lufs(mean_of(loud));
}

double true_peak(const std::vector<double>& samples) {
    static const std::vector<double> h = oversampling_filter();
    const auto taps = static_cast<std::ptrdiff_t>(h.size());
    const auto n = static_cast<std::ptrdiff_t>(samples.size());
    double peak = 0;
    // With an even number of taps no filtered point falls exactly on a sample, so the samples' own
    // peak is taken first.
    for (double s : samples) peak = std::max(peak, std::abs(s));
    // Every point of the oversampled signal, with silence before and after the sound.
    for (std::ptrdiff_t m = 0; m < n * oversample + taps - 1; ++m) {
        double value = 0;
        // Only taps a multiple of 4 away from m meet a real sample. For m = 5, k = 1, 5, 9 give
        // samples 1, 0 and -1, the last skipped as silence.
        for (std::ptrdiff_t k = m % oversample; k < taps; k += oversample) {
            const std::ptrdiff_t index = (m - k) / oversample;
            if (index >= 0 && index < n) value += h[static_cast<std::size_t>(k)] * samples[static_cast<std::size_t>(index)];
        }
        peak = std::max(peak, std::abs(value));
    }
    return peak > 0 ? 20 * std::log10(peak) : silence;
}

}  // namespace loudness
