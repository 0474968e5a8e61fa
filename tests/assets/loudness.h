// Loudness of a mono sound as EBU R128 measures it (ITU-R BS.1770), the way the asset generator
// sets it (tools/assetgen/loudness.py): integrated loudness over K-weighted, gated 400 ms blocks
// (a sound shorter than a block is one block of its own length), and the true peak of the
// signal oversampled four times.
#pragma once

#include <vector>

namespace loudness {

// LUFS of samples in -1..1; -infinity for silence.
double integrated(const std::vector<double>& samples, int rate);
// dBTP; -infinity for silence.
double true_peak(const std::vector<double>& samples);

}  // namespace loudness
