// The logic chunks of a session, streamed: logic-1-1, logic-1-2, ... for a capturefile of
// logic-1 (version 2), or the one member named by capturefile (version 1).
#ifdef JEXCAP_HAVE_LIBZIP
#include <zip.h>

#include <cstring>

#include "jexcap/import/session_reader.h"
#include "jexcap/messages.h"

namespace jexcap {
namespace {

// What each byte of a sample adds to the channel word, for every value the byte takes.
struct WordTables {
    std::uint16_t part[8][256];
    WordTables(const SessionInfo& info) {
        std::memset(part, 0, sizeof part);
        for (int byte = 0; byte < info.unitsize; ++byte)
            for (int value = 0; value < 256; ++value)
                for (int bit = 0; bit < 8; ++bit)
                    if (((value >> bit) & 1) != 0 && info.channel_of_bit[byte * 8 + bit] >= 0)
                        part[byte][value] = static_cast<std::uint16_t>(part[byte][value] | (1u << info.channel_of_bit[byte * 8 + bit]));
    }
};

class SampleStream {
public:
    SampleStream(const SessionInfo& info, double tick_us, ChangeSink& sink)
        : tables_(info), unit_(static_cast<std::size_t>(info.unitsize)), tick_us_(tick_us), sink_(sink) {}

    void feed(const unsigned char* bytes, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            word_part_ = static_cast<std::uint16_t>(word_part_ | tables_.part[filled_][bytes[i]]);
            if (++filled_ < unit_) continue;
            sample(word_part_);
            word_part_ = 0;
            filled_ = 0;
        }
    }

    // False when the data ends inside a sample or holds none.
    bool finish(std::string& error) {
        if (count_ == 0) return error = "the session holds no samples", false;
        if (filled_ != 0) return error = "the logic data ends inside a sample (unitsize " + std::to_string(unit_) + ")", false;
        sink_.hold(word_, count_);
        sink_.finish(word_, count_);
        return true;
    }

private:
    void sample(std::uint16_t word) {
        if (count_ == 0) {
            sink_.start(tick_us_, 0);
        } else if (word != word_) {
            sink_.hold(word_, count_);
        }
        word_ = word;
        ++count_;
    }

    WordTables tables_;
    std::size_t unit_, filled_ = 0;
    double tick_us_;
    ChangeSink& sink_;
    std::uint16_t word_ = 0, word_part_ = 0;
    std::int64_t count_ = 0;
};

struct Unpacked {
    Progress* progress;
    std::uint64_t bytes = 0;
};

bool stream_member(zip_t* archive, const std::string& name, SampleStream& stream, Unpacked& unpacked, std::string& error) {
    zip_file_t* file = zip_fopen(archive, name.c_str(), 0);
    if (!file) return error = "cannot open " + excerpt(name) + ": " + zip_strerror(archive), false;
    static unsigned char buffer[64 * 1024];
    zip_int64_t got = 0;
    while ((got = zip_fread(file, buffer, sizeof buffer)) > 0) {
        stream.feed(buffer, static_cast<std::size_t>(got));
        unpacked.bytes += static_cast<std::uint64_t>(got);
        if (unpacked.progress) unpacked.progress->update(unpacked.bytes);
    }
    if (got < 0) error = "cannot read " + excerpt(name) + ": " + zip_file_strerror(file);
    zip_fclose(file);
    return got == 0;
}

bool has_member(zip_t* archive, const std::string& name) { return zip_name_locate(archive, name.c_str(), 0) >= 0; }

} // namespace

bool read_session_samples(zip_t* archive, const SessionInfo& info, double tick_us, ChangeSink& sink, std::string& error,
                          Progress* progress) {
    SampleStream stream(info, tick_us, sink);
    Unpacked unpacked{progress};
    if (!has_member(archive, info.capturefile + "-1")) {
        if (!has_member(archive, info.capturefile))
            return error = "no logic data: neither " + excerpt(info.capturefile + "-1") + " nor " + excerpt(info.capturefile) +
                           " is in the archive", false;
        return stream_member(archive, info.capturefile, stream, unpacked, error) && stream.finish(error);
    }
    for (long chunk = 1;; ++chunk) {
        const std::string name = info.capturefile + "-" + std::to_string(chunk);
        if (!has_member(archive, name)) break;
        if (!stream_member(archive, name, stream, unpacked, error)) return false;
    }
    return stream.finish(error);
}

} // namespace jexcap

#endif
