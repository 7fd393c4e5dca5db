#pragma once
// Shared by the jexcap tests: small captures, file helpers and a runner for the built program.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "analyzer/capture/capture_format.h"
#include "jexcap/import/sampler.h"
#include "platform/simboard/simboard.h"
#include "tests/support/fixtures.h"

namespace jexcap::testing {

using jex::capture::CaptureImage;

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void spill(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline void save_image(const std::string& path, const CaptureImage& image) {
    jex::capture::FileBytes bytes;
    jex::capture::encode(image, bytes);
    spill(path, std::string(bytes.begin(), bytes.end()));
}

// The simulated board's inputs at 40 MHz / 32 (0.8 us a sample, 6.5 ms in all).
inline CaptureImage board_capture(std::int16_t first_valid, std::int16_t last_valid) {
    CaptureImage image{};
    image.oscillator_mhz = 40.0f;
    image.clock_code = 3;
    image.trigger_pattern = image.trigger_mask = 0x00FF;
    image.trigger_clocks = 1;
    image.first_valid = first_valid;
    image.last_valid = last_valid;
    for (std::size_t i = 0; i < 8192; ++i) image.samples[i] = jex::simboard::signal_inputs(i * 800, 16);
    return image;
}

// Nine samples around the trigger on a few channels, at 40 MHz / 2.
inline CaptureImage small_capture() {
    CaptureImage image{};
    image.oscillator_mhz = 40.0f;
    image.clock_code = 7;
    image.trigger_pattern = 0x00A5;
    image.trigger_mask = 0x000F;
    image.trigger_clocks = 2;
    image.first_valid = 4090;
    image.last_valid = 4098;
    const std::uint16_t words[9] = {0x0000, 0x0001, 0x0003, 0x0003, 0x8002, 0x8000, 0x8100, 0x0100, 0x0101};
    for (std::size_t i = 0; i < 8192; ++i) image.samples[i] = 0xFFFF; // outside the range: must not show
    for (std::size_t i = 0; i < 9; ++i) image.samples[4090 + i] = words[i];
    return image;
}

// What a reader hands on, kept as the word after the changes at each time.
struct RecordingSink : jexcap::ChangeSink {
    double tick_us = 0.0;
    std::vector<std::int64_t> times;
    std::vector<std::uint16_t> words;
    bool finished = false;
    void start(double tick, std::int64_t first) override {
        tick_us = tick;
        times.push_back(first);
    }
    void hold(std::uint16_t word, std::int64_t until) override {
        words.push_back(word);
        times.push_back(until);
    }
    void finish(std::uint16_t word, std::int64_t end) override {
        if (times.empty() || times.back() != end) times.push_back(end);
        words.push_back(word);
        finished = true;
    }
};

struct RunResult {
    int status;
    std::string out, err;
};

// Runs program with args (already shell-quoted where needed) in the current directory, its
// standard input piped from a shell command when one is given.
inline RunResult run_program(const std::string& program, const std::string& args, const std::string& piped_from = "") {
    const std::string pipe = piped_from.empty() ? "" : piped_from + " | ";
    const std::string command = pipe + program + " " + args + " >run.out 2>run.err";
    const int raw = std::system(command.c_str());
    RunResult run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp("run.out"), slurp("run.err")};
    std::remove("run.out");
    std::remove("run.err");
    return run;
}

// The built jexcap, as run_program runs it.
inline RunResult run_jexcap(const std::string& args, const std::string& piped_from = "") {
    return run_program(JEXCAP_BINARY, args, piped_from);
}

inline bool have_sigrok_cli() { return std::system("command -v sigrok-cli >/dev/null 2>&1") == 0; }

} // namespace jexcap::testing
