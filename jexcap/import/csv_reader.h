#pragma once
// Reads a CSV as jexcap's export writes it (clock,time_us,hex,binary or clock,hex,binary): each
// row is the sample at its clock number, so the rows land at their buffer indices again.
#include <string>
#include <string_view>

#include "jexcap/capture_input.h"
#include "jexcap/import/input.h"

namespace jexcap {

struct CsvCapture {
    bool timed = false;       // the file has a time column
    double period_us = 0.0;   // from the time column; 0 when it does not tell
    std::string capture_note; // the words of "; jexlogic-capture" comment lines; empty when none
};

// The samples between the first and last row make the valid range; a clock missing between
// rows holds the row before it. Lines that begin with ';' are comments. The image's clock
// settings are left to the caller.
bool read_csv(Input& input, CaptureImage& image, CsvCapture& found, std::string& error);
bool read_csv(std::string_view text, CaptureImage& image, CsvCapture& found, std::string& error);

} // namespace jexcap
