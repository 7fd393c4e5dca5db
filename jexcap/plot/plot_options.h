#pragma once
// The options of "jexcap plot" and their checks; the capture's own checks come with the file.
#include <string>
#include <vector>

namespace jexcap {

struct PlotOptions {
    std::string capture, output, format; // format: svg or png
    bool has_from = false, has_to = false;
    long from = 0, to = 0;               // clock numbers, inclusive
    std::vector<int> channels;           // empty: all 16
    int width = 1200;
    bool has_title = false;
    std::string title;
    std::string stack;                   // -P: decoder stack, empty for none; more -P stack on
    std::string annotations;             // -A: which annotations, as sigrok-cli picks them
};

// Parses the arguments after "plot". Returns -1 to go on, else the exit status (help, or bad
// usage after its message).
int parse_plot_options(int argc, char** argv, PlotOptions& options);

// "0-7,10": channels in the order given, each at most once. False with a message otherwise.
bool parse_channel_list(const std::string& text, std::vector<int>& channels, std::string& error);

} // namespace jexcap
