// Plots as pictures: the per-column reduction, the axis, the SVG as XML, the PNG as pixels.
#include <algorithm>
#include <array>
#include <regex>
#include <string>
#include <vector>

#include <expat.h>
#include <gtest/gtest.h>

#include "platform/plot/column_levels.h"
#include "platform/plot/plot_canvas.h"
#include "platform/plot/plot.h"
#include "platform/plot/plot_fonts.h"
#include "platform/plot/plot_module.h"
#include "platform/plot/time_axis.h"
#include "png_reading.h"

namespace jex::plot {
namespace {

using testing::DecodedPng;

std::array<std::uint16_t, 8192> buffer_with_pulse(int index, int channel) {
    std::array<std::uint16_t, 8192> samples{};
    samples[static_cast<std::size_t>(index)] = static_cast<std::uint16_t>(1u << channel);
    return samples;
}

PlotRequest request_for(const std::array<std::uint16_t, 8192>& samples, std::vector<int> channels, int width) {
    PlotRequest r;
    r.samples = samples;
    r.first = 0;
    r.last = 8191;
    r.trigger_index = 4094;
    r.channels = std::move(channels);
    r.period_us = 0.8;
    r.width = width;
    r.title = "test";
    return r;
}

// A one-sample pulse reaches the column it falls in at every width, zoomed out or in, and only
// the columns its sample touches.
TEST(ColumnLevels, OneSamplePulseReachesItsColumnAtEveryWidth) {
    for (int count : {8192, 1000, 61}) {
        for (int pulse : {0, count / 3, count - 1}) {
            std::vector<std::uint16_t> samples(static_cast<std::size_t>(count), 0);
            samples[static_cast<std::size_t>(pulse)] = 0x0008;
            // Every width for a pulse inside a whole buffer; a sample of widths for the other cases.
            for (int width = 200; width <= 4000; width += count == 8192 && pulse == count / 3 ? 1 : 13) {
                const ColumnLevels levels = reduce_columns(samples, width);
                const int column = static_cast<int>(static_cast<long>(pulse) * width / count);
                ASSERT_NE(level_of(levels, column, 3), Level::low) << count << " " << pulse << " " << width;
                const auto lit = std::count_if(levels.ones.begin(), levels.ones.end(), [](auto v) { return v & 8; });
                ASSERT_LE(lit, width / count + 2) << count << " " << pulse << " " << width;
                ASSERT_EQ(level_of(levels, column, 2), Level::low);
            }
        }
    }
}

TEST(ColumnLevels, AColumnHoldingAnEdgeHoldsBothLevels) {
    const std::vector<std::uint16_t> samples = {0, 0, 1, 1, 1};
    const ColumnLevels levels = reduce_columns(samples, 4); // sample i spans columns 0.8 i to 0.8 (i + 1)
    EXPECT_EQ(level_of(levels, 0, 0), Level::low);
    EXPECT_EQ(level_of(levels, 1, 0), Level::both); // samples 1 and 2 share it
    EXPECT_EQ(level_of(levels, 2, 0), Level::high);
    EXPECT_EQ(level_of(levels, 3, 0), Level::high);
    const std::vector<std::uint16_t> on_a_boundary = {0, 0, 1, 1};
    EXPECT_EQ(level_of(reduce_columns(on_a_boundary, 2), 0, 0), Level::low);
    EXPECT_EQ(level_of(reduce_columns(on_a_boundary, 2), 1, 0), Level::high);
}

struct AxisCase {
    int first, count;
    double period_us;
    std::vector<std::pair<double, std::string>> expected; // (offset, label) among the ticks
};

TEST(TimeAxis, RoundStepsInTheUnitThatSuitsTheSpan) {
    const AxisCase cases[] = {
        {0, 8192, 0.8, {{4094, "0"}, {4094 + 1250, "1 ms"}, {4094 - 3750, "-3 ms"}}},
        {3994, 201, 0.0, {{0, "-100"}, {100, "0"}, {150, "50"}, {200, "100"}}},   // external clock
        {4084, 30, 0.05, {{10, "0"}, {14, "200 ns"}, {6, "-200 ns"}}},
        {4090, 10, 0.025, {{4, "0"}, {6, "50 ns"}}},
    };
    for (const AxisCase& c : cases) {
        const std::vector<Tick> ticks = axis_ticks(c.first, c.count, 4094, c.period_us, 1000);
        EXPECT_GE(ticks.size(), 2u);
        EXPECT_LE(ticks.size(), 21u);
        for (const auto& [offset, label] : c.expected) {
            const auto hit = std::find_if(ticks.begin(), ticks.end(), [&](const Tick& t) { return t.label == label; });
            ASSERT_NE(hit, ticks.end()) << label << " at first " << c.first;
            EXPECT_NEAR(hit->offset, offset, 1e-6) << label;
        }
    }
}

// With the external clock the axis counts clocks: clock 0 reads "0", never "-0", and the word
// "clocks" keeps a gap to the first tick label wherever the plot starts.
TEST(Render, ClockAxisLabelsStandApartFromTheirUnit) {
    static const auto samples = buffer_with_pulse(100, 0);
    for (int first : {4094, 4000, 3994, 0}) {
        PlotRequest r = request_for(samples, {0, 1}, 800);
        r.first = first;
        r.last = first + 400;
        r.period_us = 0.0;
        std::string svg, error; // render() also hands the font caches back at exit, for leak checkers
        ASSERT_TRUE(render(r, Format::svg, svg, error)) << error;
        Layout layout = make_layout(r);
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, layout.width, layout.height);
        Canvas canvas{cairo_create(image), {}};
        fit_label_column(canvas.cr, r, layout);
        draw_plot(canvas, r, layout);
        std::vector<std::pair<double, double>> spans; // of the texts on the axis's label line
        double clocks_right = -1.0;
        for (const TextItem& t : canvas.texts) {
            if (t.y < layout.rows_bottom) continue;
            EXPECT_NE(t.text, "-0") << first;
            const double right = t.x + text_width(canvas.cr, t.text, t.size, t.bold);
            if (t.text == "clocks") clocks_right = right;
            spans.push_back({t.x, right});
        }
        ASSERT_GE(clocks_right, 0.0) << first;
        std::sort(spans.begin(), spans.end());
        for (std::size_t i = 1; i < spans.size(); ++i)
            EXPECT_GE(spans[i].first, spans[i - 1].second + 3.0) << "first " << first << ", text " << i;
        cairo_destroy(canvas.cr);
        cairo_surface_destroy(image);
    }
}

TEST(Render, RefusesWhatCannotBeDrawn) {
    static const auto samples = buffer_with_pulse(100, 0);
    std::vector<PlotRequest> bad;
    for (int width : {0, 199, 10001, 1000000}) bad.push_back(request_for(samples, {0}, width));
    bad.push_back(request_for(samples, {}, 1200));
    bad.push_back(request_for(samples, {0, 16}, 1200));
    bad.push_back(request_for(samples, {-1}, 1200));
    PlotRequest reversed = request_for(samples, {0}, 1200);
    reversed.first = 10;
    reversed.last = 9;
    bad.push_back(reversed);
    PlotRequest beyond = request_for(samples, {0}, 1200);
    beyond.last = 8192;
    bad.push_back(beyond);
    for (const PlotRequest& r : bad) {
        std::string out = "untouched", error;
        EXPECT_FALSE(render(r, Format::png, out, error)) << r.width;
        EXPECT_FALSE(error.empty());
    }
}

// --- SVG: parsed with expat ---

struct SvgFacts {
    int trace_strokes = 0; // paths stroked in the trace colour
    std::vector<std::string> texts;
    std::string open_text;
    bool in_text = false;
};

void XMLCALL svg_start(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* facts = static_cast<SvgFacts*>(data);
    const std::string element = name;
    if (element == "text") {
        facts->in_text = true;
        facts->open_text.clear();
    }
    for (int i = 0; attributes[i]; i += 2) {
        const std::string key = attributes[i], value = attributes[i + 1];
        if (element == "path" && key == "style" && value.find("fill:none") != std::string::npos &&
            value.find("stroke:rgb(0%,33%,62%)") != std::string::npos)
            ++facts->trace_strokes;
    }
}

void XMLCALL svg_end(void* data, const XML_Char* name) {
    auto* facts = static_cast<SvgFacts*>(data);
    if (std::string(name) != "text") return;
    facts->texts.push_back(facts->open_text);
    facts->in_text = false;
}

void XMLCALL svg_characters(void* data, const XML_Char* text, int length) {
    auto* facts = static_cast<SvgFacts*>(data);
    if (facts->in_text) facts->open_text.append(text, static_cast<std::size_t>(length));
}

SvgFacts parse_svg(const std::string& svg) {
    SvgFacts facts;
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &facts);
    XML_SetElementHandler(parser, svg_start, svg_end);
    XML_SetCharacterDataHandler(parser, svg_characters);
    const bool parsed = XML_Parse(parser, svg.data(), static_cast<int>(svg.size()), 1) == XML_STATUS_OK;
    const XML_LChar* problem = XML_ErrorString(XML_GetErrorCode(parser));
    XML_ParserFree(parser);
    EXPECT_TRUE(parsed) << (problem ? problem : "");
    return facts;
}

bool has_text(const SvgFacts& facts, const std::string& text) {
    return std::find(facts.texts.begin(), facts.texts.end(), text) != facts.texts.end();
}

TEST(Render, SvgIsWellFormedWithOneTracePerChannelAndItsNamesAsText) {
    static std::array<std::uint16_t, 8192> samples{};
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint16_t>(i >> 3);
    PlotRequest r = request_for(samples, {0, 1, 2, 5, 9, 15}, 900);
    r.first = 3000;
    r.last = 6000;
    r.title = "run <1> & \"uart\"";
    std::string svg, error;
    ASSERT_TRUE(render(r, Format::svg, svg, error)) << error;
    const SvgFacts facts = parse_svg(svg);
    EXPECT_EQ(facts.trace_strokes, 6);
    for (const char* name : {"D0", "D1", "D2", "D5", "D9", "D15", "T", "0", "run <1> & \"uart\""})
        EXPECT_TRUE(has_text(facts, name)) << name;
    EXPECT_FALSE(has_text(facts, "D3"));
}

// Decoder rows sit under the channel they name (at the end when it is not plotted); a box shows
// its text where it fits, cut short where it nearly does, and none where not a letter fits.
TEST(Render, AnnotationRowsUnderTheirChannelsWithTextsThatFit) {
    static const auto samples = buffer_with_pulse(100, 0);
    PlotRequest r = request_for(samples, {4, 5, 6}, 1000);
    r.first = 0;
    r.last = 999;
    r.annotations = {
        {"uart rx-data", 5, {{100, 299, "wide enough"}, {400, 401, "narrow"}, {600, 640, "cut off at the end"}}},
        {"spi mosi", 12, {{10, 30, "x"}}},
    };
    const std::vector<Row> rows = row_order(r);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_TRUE(!rows[0].annotation && !rows[1].annotation && rows[2].annotation && rows[2].index == 0);
    EXPECT_TRUE(!rows[3].annotation && rows[4].annotation && rows[4].index == 1);
    std::string svg, error;
    ASSERT_TRUE(render(r, Format::svg, svg, error)) << error;
    const SvgFacts facts = parse_svg(svg);
    for (const char* text : {"uart rx-data", "spi mosi", "wide enough", "x"}) EXPECT_TRUE(has_text(facts, text)) << text;
    EXPECT_FALSE(has_text(facts, "narrow"));
    EXPECT_FALSE(has_text(facts, "cut off at the end"));
    EXPECT_NE(std::find_if(facts.texts.begin(), facts.texts.end(),
                           [](const std::string& t) { return t.rfind("cut", 0) == 0 && t.ends_with("\u2026"); }),
              facts.texts.end());
}

// --- PNG: decoded with cairo ---

bool is_trace(std::uint32_t rgb) { return (rgb & 0xFF) > 0x80 && (rgb >> 16) < 0x40; }

// The x range of trace pixels in row y.
std::pair<int, int> trace_span(const DecodedPng& png, int y) {
    int lo = -1, hi = -1;
    for (int x = 0; x < png.width(); ++x) {
        if (!is_trace(png.rgb(x, y))) continue;
        if (lo < 0) lo = x;
        hi = x;
    }
    return {lo, hi};
}

// The picture holds its width, and a one-sample pulse shows on the high level near where it
// lies, from the narrowest picture to a wide one.
TEST(Render, PngShowsAOneSamplePulseAtEveryWidth) {
    constexpr int kPulse = 5000, kChannel = 3;
    static const auto samples = buffer_with_pulse(kPulse, kChannel);
    std::vector<int> widths;
    for (int w = 200; w < 4000; w += 97) widths.push_back(w);
    widths.push_back(4000);
    for (int width : widths) {
        PlotRequest r = request_for(samples, {kChannel}, width);
        r.title.clear();
        std::string png_bytes, error;
        ASSERT_TRUE(render(r, Format::png, png_bytes, error)) << error;
        DecodedPng png(png_bytes);
        ASSERT_TRUE(png.ok());
        ASSERT_EQ(png.width(), width);
        // Without a title the one channel row starts at y 20: high level at 25, low at 39.
        const auto [plot_left, plot_right] = trace_span(png, 20 + 19);
        const auto [pulse_left, pulse_right] = trace_span(png, 20 + 5);
        ASSERT_GE(pulse_left, 0) << "no pulse at width " << width;
        const double expected = plot_left + static_cast<double>(kPulse) * (plot_right - plot_left + 1) / 8192;
        EXPECT_NEAR(pulse_left, expected, 1.5) << width;
        EXPECT_LE(pulse_right - pulse_left, (plot_right - plot_left) / 8192 + 2) << width;
    }
}

} // namespace
} // namespace jex::plot

namespace jex::plot {
namespace {

// The faces opened from their files draw exactly what fontconfig's faces draw: every pixel of
// the PNG and every byte of the SVG, titles, names, axis and annotation boxes included.
TEST(Render, TextsFromTheFontFilesAreThoseFontconfigDraws) {
    if (!text_faces_from_files()) GTEST_SKIP() << "built without fc-match: the faces come from fontconfig";
    static std::array<std::uint16_t, 8192> samples{};
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint16_t>(i * 7);
    PlotRequest r = request_for(samples, {0, 3, 8, 15}, 1100);
    r.title = "Plot Title: 0x1A2b, µs";
    r.annotations = {{"uart rx-data", 3, {{4000, 4300, "Hello, world"}, {4500, 4520, "cut short here"}}}};
    for (Format format : {Format::png, Format::svg}) {
        std::string from_files, from_fontconfig, error;
        use_fontconfig_faces(false);
        ASSERT_TRUE(render_with_cairo(r, format, from_files, error)) << error;
        use_fontconfig_faces(true);
        ASSERT_TRUE(render_with_cairo(r, format, from_fontconfig, error)) << error;
        use_fontconfig_faces(false);
        // cairo numbers its surfaces across the process: the second picture's have other numbers.
        const std::regex surface_number("surface[0-9]+");
        EXPECT_TRUE(std::regex_replace(from_files, surface_number, "surface") ==
                    std::regex_replace(from_fontconfig, surface_number, "surface"))
            << (format == Format::png ? "png" : "svg");
    }
}

} // namespace
} // namespace jex::plot
