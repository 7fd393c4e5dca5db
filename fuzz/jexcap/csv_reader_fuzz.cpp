// Arbitrary text as a CSV of samples, read into a capture as import would, and put back
// together with its jexlogic-capture comment lines when it has some.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "jexcap/export/capture_note.h"
#include "jexcap/import/csv_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static jexcap::CaptureImage image, assembled;
    jexcap::CsvCapture found;
    std::string error;
    if (!jexcap::read_csv(std::string_view(reinterpret_cast<const char*>(data), size), image, found, error)) return 0;
    jexcap::NoteReader reader;
    jexcap::CaptureNote note;
    if (!found.capture_note.empty() && reader.add(found.capture_note, error) && reader.finish(note, error))
        jexcap::assemble(note, image, {image.first_valid, image.last_valid}, assembled, error);
    return 0;
}
