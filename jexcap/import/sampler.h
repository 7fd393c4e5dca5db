#pragma once
// Value changes sampled at a fixed period into a capture, as they stream past: the sampler
// keeps only the 8192 samples and where it is, whatever the length of the input.
#include <cmath>
#include <cstdint>
#include <string>

#include "jexcap/capture_input.h"
#include "jexcap/export/exporters.h"

namespace jexcap {

struct ImportOptions {
    double period_us;
    bool has_trigger;
    double trigger_us; // the time of buffer index 4094; default: the input's first time + 4094 periods
    // A file of our own puts sample first_index + k at its first time plus vcd_sample_tick(k,
    // grid) input units, rounded per sample as it was written; then period and trigger are unused.
    bool exact = false;
    int first_index = 0;
    VcdTimescale grid{1.0, 1.0};
};

// What a reader hands on: its time axis, then each word with the time it lasts until.
class ChangeSink {
public:
    virtual ~ChangeSink() = default;
    // tick_us: one unit of the input's time, in microseconds; first: the first time.
    virtual void start(double tick_us, std::int64_t first) = 0;
    // word has been in force since the previous time and lasts up to, not including, until.
    virtual void hold(std::uint16_t word, std::int64_t until) = 0;
    // The input ends at end (its last time), with word in force.
    virtual void finish(std::uint16_t word, std::int64_t end) = 0;
    // After start: the input time of the last sample the sink takes; a reader may finish once
    // past it. Infinite: all of the input.
    virtual double last_needed() const { return HUGE_VAL; }
    // The input time of the next sample the sink has not taken: a hold that ends at or before
    // it changes nothing, and a reader may leave it out. -infinity: every hold matters.
    virtual double next_needed() const { return -HUGE_VAL; }
};

// The capture carries the period as oscillator 2 / period MHz with clock code 7, a trigger of
// all don't care, and as valid range the samples whose time lies within the input: from its
// first time up to, not including, its last (the last marks where the input ends). An input of
// one instant covers one sample.
class Sampler : public ChangeSink {
public:
    Sampler(const ImportOptions& options, CaptureImage& image);
    void start(double tick_us, std::int64_t first) override;
    void hold(std::uint16_t word, std::int64_t until) override;
    void finish(std::uint16_t word, std::int64_t end) override;
    double last_needed() const override { return ticks_[jex::capture::kSampleCount - 1]; }
    double next_needed() const override { return next_ < kSamples ? ticks_[next_] : HUGE_VAL; }
    // After finish: false when no sample fell within the input.
    bool result(std::string& error) const;

private:
    static constexpr int kSamples = static_cast<int>(jex::capture::kSampleCount);
    void take(int index, std::uint16_t word);

    ImportOptions options_;
    CaptureImage& image_;
    double ticks_[jex::capture::kSampleCount] = {}; // the input time of each sample
    double first_ = 0.0;
    int next_ = 0; // the first sample not yet decided
    int first_valid_ = -1, last_valid_ = -1;
};

} // namespace jexcap
