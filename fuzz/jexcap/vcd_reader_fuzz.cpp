// Arbitrary text as a value change dump, read once and sampled into captures at a few periods
// as import would, or, when the header holds jexlogic-capture settings, put back together as
// import puts a dump of ours; the corpus gets seeds of many signals and of our own export from
// .ci/run.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "jexcap/export/capture_note.h"
#include "jexcap/import/sampler.h"
#include "jexcap/import/vcd_reader.h"

namespace {

// Hands what the reader passes on to every sampler.
struct Samplers : jexcap::ChangeSink {
    std::vector<jexcap::Sampler>& all;
    explicit Samplers(std::vector<jexcap::Sampler>& samplers) : all(samplers) {}
    void start(double tick_us, std::int64_t first) override {
        for (auto& s : all) s.start(tick_us, first);
    }
    void hold(std::uint16_t word, std::int64_t until) override {
        for (auto& s : all) s.hold(word, until);
    }
    void finish(std::uint16_t word, std::int64_t end) override {
        for (auto& s : all) s.finish(word, end);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static jexcap::CaptureImage images[3], assembled;
    std::vector<jexcap::Sampler> samplers;
    samplers.emplace_back(jexcap::ImportOptions{0.8, false, 0.0}, images[0]);
    samplers.emplace_back(jexcap::ImportOptions{1e-6, true, 12.5}, images[1]);
    samplers.emplace_back(jexcap::ImportOptions{1e9, true, -1e9}, images[2]);
    Samplers sink(samplers);
    jexcap::CaptureNote note;
    bool noted = false;
    const jexcap::VcdPrepare prepare = [&](const jexcap::VcdHeader& header, std::string& error) -> jexcap::ChangeSink* {
        jexcap::NoteReader reader;
        if (header.capture_note.empty() || !reader.add(header.capture_note, error) || !reader.finish(note, error)) return &sink;
        noted = true;
        jexcap::ImportOptions options{1.0, false, 0.0};
        options.exact = true;
        options.first_index = note.body.first;
        options.grid = jexcap::vcd_timescale(jexcap::peer_rate_hz(note.image));
        samplers.clear();
        samplers.emplace_back(options, images[0]);
        return &sink;
    };
    std::vector<std::string> notes;
    std::string error;
    jexcap::MemoryInput input(text, jexcap::kInputCapacity);
    if (!jexcap::read_vcd(input, prepare, notes, error)) return 0;
    for (const auto& s : samplers) s.result(error);
    if (noted && samplers[0].result(error))
        jexcap::assemble(note, images[0], {images[0].first_valid, images[0].last_valid}, assembled, error);
    return 0;
}
