// jexcap import: a VCD, a session file or a CSV of ours into a capture file, told apart by
// their first bytes, read in one pass through a fixed buffer. A file that jexcap exported
// carries the capture's settings (capture_note.h): without --period and --trigger, the capture
// comes back from it exactly as it was.
#include "jexcap/import/import_command.h"

#include <cmath>
#include <optional>

#include "jexcap/cli.h"
#include "jexcap/export/capture_note.h"
#include "jexcap/import/csv_reader.h"
#include "jexcap/import/import_names.h"
#include "jexcap/import/input_format.h"
#include "jexcap/import/session_reader.h"
#include "jexcap/import/vcd_reader.h"
#include "jexcap/messages.h"
#include "jexcap/output_file.h"

namespace jexcap {
namespace {

void say_notes(const std::string& name, const std::vector<std::string>& notes) {
    for (const std::string& note : notes) report(name + ": " + note);
}

// All the words of the note arrive as one string, so a single add is enough before finish checks
// that no setting is missing.
bool read_note(const std::string& words, CaptureNote& note, std::string& error) {
    NoteReader reader;
    if (reader.add(words, error) && reader.finish(note, error)) return true;
    error = "its jexlogic-capture settings are bad (" + error + "); --period imports it without them";
    return false;
}

// Our own file's samples from buffer index first_index on, grid ticks apart.
ImportOptions exact_grid(const CaptureNote& note, const VcdTimescale& grid) {
    ImportOptions options{1.0, false, 0.0};
    options.exact = true;
    // A note with body=4090+9 puts the file's first sample at index 4090 and its last at 4098.
    options.first_index = note.body.first;
    options.grid = grid;
    return options;
}

// The samples the sampler took, placed into the capture the note describes.
bool assemble_sampled(const CaptureNote& note, const Sampler& sampler, const CaptureImage& sampled, CaptureImage& image,
                      std::string& error) {
    // assemble runs only when the sampler succeeded, and it refuses a sampled range that is not
    // the note's body.
    return sampler.result(error) && assemble(note, sampled, {sampled.first_valid, sampled.last_valid}, image, error);
}

int import_vcd(FileInput& input, const ImportRequest& request, CaptureImage& image) {
    static CaptureImage sampled;
    // Either option asks for a new sampling, so the file's own settings are then ignored.
    const bool ours_allowed = !request.has_period && !request.has_trigger;
    // Declared outside prepare because prepare returns a pointer to the sampler, which read_vcd
    // uses after the call has returned.
    std::optional<Sampler> sampler;
    std::optional<CaptureNote> note;
    // Set when the only thing missing is an option, so that the failure is reported as wrong usage
    // and not as a bad file.
    bool needs_period = false;
    // Chooses how to sample from the header, in order of precision: our own settings, then a rate
    // the file states, then --period. Only the first samples into a separate image, since the note
    // must still be combined with it; the others fill the result directly.
    const VcdPrepare prepare = [&](const VcdHeader& header, std::string& error) -> ChangeSink* {
        if (ours_allowed && !header.capture_note.empty()) {
            if (!read_note(header.capture_note, note.emplace(), error)) return nullptr;
            const VcdTimescale grid = vcd_timescale(peer_rate_hz(note->image));
            // The product is 1 when the units agree: a tick of 100 ps is 1e-4 us, times 1e10 ticks
            // a second, divided by 1e6. The tolerance allows for rounding in the doubles.
            if (std::fabs(header.tick_us * grid.ticks_per_second / 1e6 - 1.0) > 1e-9) {
                error = "its $timescale is not the one its jexlogic-capture settings call for (edited?); --period imports it without them";
                return nullptr;
            }
            return &sampler.emplace(exact_grid(*note, grid), sampled);
        }
        // sigrok-cli's VCDs say their rate: sampled at it, each sample at the time it was written.
        const double stated_rate = std::nearbyint(header.stated_rate_hz);
        // A tick of at most one second keeps the grid at one tick a second or more; a longer tick
        // could round to zero.
        if (!request.has_period && stated_rate >= 1.0 && header.tick_us <= 1e6) {
            ImportOptions options{1e6 / stated_rate, request.has_trigger, request.trigger_us};
            // With --trigger the samples are placed from the given time, so the exact grid is not
            // used.
            options.exact = !request.has_trigger;
            options.grid = {std::nearbyint(1e6 / header.tick_us), stated_rate};
            return &sampler.emplace(options, image);
        }
        if (!request.has_period) {
            needs_period = true;
            error = "a VCD has no sample rate: import needs --period US";
            return nullptr;
        }
        return &sampler.emplace(ImportOptions{request.period_us, request.has_trigger, request.trigger_us}, image);
    };
    std::vector<std::string> notes;
    std::string error;
    if (!read_vcd(input, prepare, notes, error)) return needs_period ? bad_usage(input.name() + ": " + error) : bad_input(input.name() + ": " + error);
    say_notes(input.name(), notes);
    const bool done = note ? assemble_sampled(*note, *sampler, sampled, image, error) : sampler->result(error);
    return done ? kExitOk : bad_input(input.name() + ": " + error);
}

// Rows keep their clock numbers; the period comes from --period, else the time column, else
// the capture is one of an external clock.
int import_csv(FileInput& input, const ImportRequest& request, CaptureImage& image) {
    // Refused before reading, so below only --period can set the file's settings aside.
    if (request.has_trigger) return bad_usage("--trigger does not apply to a CSV: its rows keep their clock numbers");
    static CaptureImage rows;
    CsvCapture found;
    std::string error;
    if (!read_csv(input, rows, found, error)) return bad_input(input.name() + ": " + error);
    if (!request.has_period && !found.capture_note.empty()) {
        CaptureNote note;
        // The rows' valid range must be the note's body: rows removed from either end make
        // assemble fail.
        const bool done = read_note(found.capture_note, note, error) &&
                          assemble(note, rows, {rows.first_valid, rows.last_valid}, image, error);
        return done ? kExitOk : bad_input(input.name() + ": " + error);
    }
    // Copied before the settings below, which would otherwise be overwritten by those of rows,
    // where read_csv leaves them unset.
    image = rows;
    const double period = request.has_period ? request.period_us : found.period_us;
    // Code 7 goes with an oscillator at twice the sample rate: 0.05 us a sample is 20 MHz and
    // gives 40. Code 1, for an external clock, is used when neither the option nor the time column
    // gives a period.
    image.oscillator_mhz = period > 0.0 ? static_cast<float>(2.0 / period) : 40.0f;
    image.clock_code = period > 0.0 ? 7 : 1;
    image.trigger_pattern = image.trigger_mask = 0x00FF;
    image.trigger_clocks = 1;
    return kExitOk;
}

// Without a sample rate in the session (or --period), each of its samples is one clock of an
// external clock.
int sample_session(SessionArchive& archive, const std::string& name, const ImportRequest& request, CaptureImage& image) {
    SessionInfo info;
    std::string error;
    if (!read_session_metadata(archive, info, error)) return bad_input(name + ": " + error);
    say_notes(name, info.notes);
    Progress progress("unpacking " + name, 0);
    if (!request.has_period && !request.has_trigger && !info.capture_note.empty()) {
        static CaptureImage sampled;
        CaptureNote note;
        if (!read_note(info.capture_note, note, error)) return bad_input(name + ": " + error);
        // A session has no time stamps, so one tick a sample is enough; with the period of 1.0
        // passed below, file samples and buffer indices advance together.
        Sampler sampler(exact_grid(note, {1.0, 1.0}), sampled);
        const bool done = read_session_samples(archive, info, 1.0, sampler, error, &progress) &&
                          assemble_sampled(note, sampler, sampled, image, error);
        return done ? kExitOk : bad_input(name + ": " + error);
    }
    const bool rated = info.samplerate_hz > 0.0;
    // own_period is the spacing of the file's samples, while the sampler's period is that of the
    // capture. A 100 MHz session with --period 0.05 has 0.01 and 0.05, five file samples to one of
    // the capture. Without a rate the two are equal, so samples are taken one for one.
    const double own_period = rated ? 1e6 / info.samplerate_hz : request.has_period ? request.period_us : 1.0;
    Sampler sampler({request.has_period ? request.period_us : own_period, request.has_trigger, request.trigger_us}, image);
    if (!read_session_samples(archive, info, own_period, sampler, error, &progress)) return bad_input(name + ": " + error);
    if (!sampler.result(error)) return bad_input(name + ": " + error);
    if (!rated && !request.has_period) image.clock_code = 1;
    return kExitOk;
}

int import_session(FileInput& input, const ImportRequest& request, CaptureImage& image) {
    // Checked before opening the archive, because a pipe cannot go back to the directory at a
    // zip's end.
    if (!input.seekable())
        return bad_input(input.name() + ": a session file is a zip archive, read from its end: give it as a file, not a pipe");
    std::string error;
    const SessionArchivePtr archive = open_session_archive(input.fd(), error);
    if (!archive) return bad_input(input.name() + ": " + error);
    return sample_session(*archive, input.name(), request, image);
}

int import_any(FileInput& input, const ImportRequest& request, CaptureImage& image) {
    // Sniffing must leave the bytes in the input, since the CSV and VCD readers then start from
    // the first one.
    switch (sniff_format(input)) {
    case InputFormat::vcd: return import_vcd(input, request, image);
    case InputFormat::csv: return import_csv(input, request, image);
    case InputFormat::session: return import_session(input, request, image);
    case InputFormat::empty:
        // A source that could not be read also shows no bytes, so a failure is ruled out before
        // the file is called empty.
        if (input.failed()) return bad_input(input.error());
        return bad_input(input.name() + ": empty: not a VCD, CSV or session file");
    case InputFormat::unknown: break;
    }
    return bad_input(input.name() + ": not a VCD, CSV or session file: it begins with " + excerpt(first_bytes(input)));
}

} // namespace

int run_import(const std::string& input_path, const std::string& output, const ImportRequest& request) {
    FileInput input(kInputCapacity);
    std::string error;
    if (!input.open(input_path, error)) return bad_input(error);
    static CaptureImage image;
    // Cleared before the import, because only a reader that maps signals to channels fills it; a
    // CSV leaves it empty.
    imported_names() = {};
    if (const int status = import_any(input, request, image); status != kExitOk) return status;
    static jex::capture::FileBytes bytes;
    jex::capture::encode(image, bytes);
    // The output is written only after a complete import. The names follow it, so if writing them
    // fails the capture file is already there although the command reports an error.
    if (!write_output(output, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, error)) return bad_input(error);
    if (!write_imported_names(error)) return bad_input(error);
    return kExitOk;
}

} // namespace jexcap
