#pragma once
// The options of "jexcap capture" and the texts they take: the trigger as the trigger editor
// shows it, the clock as a code or a rate, the output name with its run number.
#include <cstdint>
#include <string>

namespace jexcap {

// A clock code (7..3, 1), or a rate in hertz (code 0 then) that the source maps to a clock.
struct ClockChoice {
    std::int16_t code = 7;
    double rate_hz = 0.0;
};

struct CaptureOptions {
    std::string output;        // may hold the run number's %d
    std::string format;        // cap, sr, vcd or csv
    std::uint16_t pattern = 0x00FF, mask = 0x00FF;
    std::int16_t trigger_clocks = 1;
    ClockChoice clock;
    std::string driver;        // empty: the board
    long count = 1;
    double timeout_s = 0.0;    // 0: no limit
    int channels = 0;          // 8 or 16 written; 0: as many as the source records
    bool all = false;          // all 8192 samples, not only the valid range
    std::string names;         // --names FILE, "" for JEXLOGIC.NAM where there is one
};

// Parses the arguments after "capture". Returns -1 to go on, else the exit status (help, or bad
// usage after its message).
int parse_capture_options(int argc, char** argv, CaptureOptions& options);

// A usage error of capture after its message and a pointer to the help: the exit status 2.
int capture_usage(const std::string& message);

// "1X0X XXXX": eight of 0, 1 and X (or x), D7 first; spaces anywhere are passed over. An X sets
// the bit in both words, as the trigger editor does. False for anything else.
bool parse_trigger_text(const std::string& text, std::uint16_t& pattern, std::uint16_t& mask);

// "7".."3", "1", "ext" or "external"; or a rate with its unit: "5MHz", "250 kHz", "1.5M",
// "20000000Hz" (units in any case).
bool parse_clock_choice(const std::string& text, ClockChoice& choice, std::string& error);

// An output name and the run number in it: "%d" or "%0Nd" (N from 1 to 9) once at most, "%%"
// for a percent sign; any other "%" is refused. `numbered` tells whether it holds the number.
bool check_output_name(const std::string& name, bool& numbered, std::string& error);
// The name of run n (from 1); call only for a name check_output_name accepted.
std::string output_name(const std::string& name, long n);

} // namespace jexcap
