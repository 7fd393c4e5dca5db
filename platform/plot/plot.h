#pragma once
// A picture of a stretch of samples: one row per channel, a time axis, the trigger and any
// decoder annotations, drawn once and written as SVG or PNG (cairo underneath).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace jex::plot {

// One labelled box of a decoder: samples first..last (buffer indices, inclusive).
struct AnnotationBox {
    int first;
    int last;
    std::string text;
};

// A row of boxes, drawn under the channel row of below_channel (or under the last row when that
// channel is not plotted).
struct AnnotationRow {
    std::string name;
    int below_channel;
    std::vector<AnnotationBox> boxes;
};

struct PlotRequest {
    std::span<const std::uint16_t> samples; // the whole buffer; bit n is channel n
    int first;                              // plotted buffer indices first..last, inclusive
    int last;
    int trigger_index;                      // the sample counted as clock 0
    std::vector<int> channels;              // top row first
    double period_us;                       // 0: no known time, the axis counts clocks
    int width;                              // pixels (SVG user units) of the whole picture
    std::string title;                      // valid UTF-8; empty: no title line
    std::vector<AnnotationRow> annotations;
};

enum class Format : std::uint8_t { svg, png };

constexpr int kMinWidth = 200;
constexpr int kMaxWidth = 10000;

// Draws the picture into out (replaced). False with a message in error when the request cannot
// be drawn (width out of range, range outside the samples, no channels) or cairo fails.
bool render(const PlotRequest& request, Format format, std::string& out, std::string& error);

} // namespace jex::plot
