#include "jexcap/import/sampler.h"

#include <algorithm>
#include <cmath>

namespace jexcap {
namespace {

// The input's time unit nearest to trigger_us + offset_us: a sample sees a change stamped up to
// half a unit after it. Writers that round each sample's time to a unit (sigrok-cli's VCD
// output, at 24 MHz in units of 100 ps) are read back sample for sample that way; a dump of
// exact times is sampled within its own resolution.
double ticks_at(double trigger_us, double offset_us, double tick_us) {
    return std::nearbyint((trigger_us + offset_us) / tick_us);
}

} // namespace

Sampler::Sampler(const ImportOptions& options, CaptureImage& image) : options_(options), image_(image) {
    image_ = CaptureImage{};
    image_.oscillator_mhz = static_cast<float>(2.0 / options.period_us);
    image_.clock_code = 7;
    image_.trigger_pattern = image_.trigger_mask = 0x00FF;
    image_.trigger_clocks = 1;
}

void Sampler::start(double tick_us, std::int64_t first) {
    first_ = static_cast<double>(first);
    if (options_.exact) {
        for (int index = 0; index < kSamples; ++index)
            ticks_[index] = index < options_.first_index
                                ? first_ - 1.0 // before the input
                                : first_ + static_cast<double>(vcd_sample_tick(index - options_.first_index, options_.grid));
        return;
    }
    const double trigger_us = options_.has_trigger ? options_.trigger_us : first_ * tick_us + kTriggerIndex * options_.period_us;
    for (int index = 0; index < kSamples; ++index)
        ticks_[index] = ticks_at(trigger_us, (index - kTriggerIndex) * options_.period_us, tick_us);
}

void Sampler::take(int index, std::uint16_t word) {
    image_.samples[static_cast<std::size_t>(index)] = word;
    if (first_valid_ < 0) first_valid_ = index;
    last_valid_ = index;
}

void Sampler::hold(std::uint16_t word, std::int64_t until) {
    const double end = static_cast<double>(until);
    for (; next_ < kSamples && ticks_[next_] < end; ++next_)
        if (ticks_[next_] >= first_) take(next_, word);
}

void Sampler::finish(std::uint16_t word, std::int64_t end) {
    if (static_cast<double>(end) == first_) {
        for (; next_ < kSamples && ticks_[next_] <= first_; ++next_)
            if (ticks_[next_] == first_) take(next_, word);
    }
    image_.first_valid = static_cast<std::int16_t>(std::max(first_valid_, 0));
    image_.last_valid = static_cast<std::int16_t>(std::max(last_valid_, 0));
}

bool Sampler::result(std::string& error) const {
    if (first_valid_ >= 0) return true;
    error = "no sample falls within the input's time span; check --period and --trigger";
    return false;
}

} // namespace jexcap
