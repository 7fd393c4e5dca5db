// The logic chunks of a session, streamed: the one member named by capturefile (version 1), or
// logic-1-1, logic-1-2, ... for a capturefile of logic-1 (version 2), in the order sigrok reads
// them, and no further than the sink needs.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "jexcap/import/session_reader.h"
#include "jexcap/messages.h"

namespace jexcap {
namespace {

// Samples of one or two bytes (most sessions) are taken a word at a time: those before the
// sink's next sample are passed over unread, and a stretch where nothing changes eight bytes
// at a time.
class SampleStream {
public:
    // The sink has started.
    SampleStream(const SessionInfo& info, ChangeSink& sink)
        : unit_(static_cast<std::size_t>(info.unitsize)), mask_(info.channel_mask), sink_(sink),
          next_needed_(sink.next_needed()) {}

    void feed(const unsigned char* bytes, std::size_t n) {
        for (; n > 0 && filled_ != 0; ++bytes, --n) byte(*bytes); // the rest of a sample cut by the last block
        if (unit_ <= 2) {
            const std::size_t whole = n / unit_ * unit_;
            words(bytes, whole / unit_);
            bytes += whole, n -= whole;
        }
        for (; n > 0; ++bytes, --n) byte(*bytes);
    }

    std::int64_t count() const { return count_; }

    // The input ends here: after the last sample, or once the sink has all it needs.
    bool finish(bool whole, std::string& error) {
        if (count_ == 0) return error = "the session holds no samples", false;
        if (whole && filled_ != 0)
            return error = "the logic data ends inside a sample (unitsize " + std::to_string(unit_) + ")", false;
        sink_.hold(word_, count_);
        sink_.finish(word_, count_);
        return true;
    }

private:
    void byte(unsigned char b) {
        if (filled_ < 2) part_ = static_cast<std::uint16_t>(part_ | (b << (8 * filled_)));
        if (++filled_ < unit_) return;
        sample(static_cast<std::uint16_t>(part_ & mask_));
        part_ = 0;
        filled_ = 0;
    }

    std::uint16_t load(const unsigned char* at) const {
        return static_cast<std::uint16_t>((unit_ == 1 ? at[0] : at[0] | (at[1] << 8)) & mask_);
    }

    // The eight bytes of a stretch where every sample holds the current word.
    std::uint64_t repeated(std::uint16_t word) const {
        return unit_ == 1 ? 0x0101010101010101ull * (word & 0xFFu) : 0x0001000100010001ull * word;
    }

    void words(const unsigned char* at, std::size_t samples) {
        const std::uint64_t mask = repeated(mask_), per_eight = 8 / unit_;
        std::uint64_t current = repeated(word_);
        for (std::size_t i = 0; i < samples;) {
            // Nothing before the next sample the sink takes matters, not even what it holds.
            if (static_cast<double>(count_) < next_needed_) {
                const double before = std::min(next_needed_ - static_cast<double>(count_), static_cast<double>(samples - i));
                const auto skip = static_cast<std::size_t>(before);
                count_ += static_cast<std::int64_t>(skip);
                i += skip;
                if (i == samples) break;
            }
            if (count_ > 0) {
                std::size_t run = i;
                for (std::uint64_t eight; run + per_eight <= samples; run += per_eight) {
                    std::memcpy(&eight, at + run * unit_, 8);
                    if (((eight ^ current) & mask) != 0) break;
                }
                while (run < samples && load(at + run * unit_) == word_) ++run;
                count_ += static_cast<std::int64_t>(run - i);
                i = run;
                if (i == samples) break;
            }
            sample(load(at + i * unit_));
            current = repeated(word_);
            ++i;
        }
    }

    // A change the sink has no sample before is not handed on: the word that follows it holds
    // from before the sink's next sample on.
    void sample(std::uint16_t word) {
        if (count_ > 0 && word != word_ && static_cast<double>(count_) > next_needed_) {
            sink_.hold(word_, count_);
            next_needed_ = sink_.next_needed();
        }
        word_ = word;
        ++count_;
    }

    std::size_t unit_, filled_ = 0;
    std::uint16_t mask_, part_ = 0, word_ = 0;
    ChangeSink& sink_;
    double next_needed_;
    std::int64_t count_ = 0;
};

// The members that hold the logic data, in reading order, and the bytes they unpack to.
struct Chunks {
    std::vector<std::string> names;
    std::uint64_t bytes = 0;
};

bool find_chunks(SessionArchive& archive, const SessionInfo& info, Chunks& chunks, std::string& error) {
    if (const MemberSize whole = member_size(archive, info.capturefile); whole.found) {
        chunks = {{info.capturefile}, whole.size};
        return true;
    }
    for (long n = 1;; ++n) {
        std::string name = info.capturefile + "-" + std::to_string(n);
        const MemberSize chunk = member_size(archive, name);
        if (!chunk.found) break;
        chunks.bytes = chunk.size > UINT64_MAX - chunks.bytes ? UINT64_MAX : chunks.bytes + chunk.size;
        chunks.names.push_back(std::move(name));
    }
    if (!chunks.names.empty()) return true;
    return error = "no logic data: neither " + excerpt(info.capturefile) + " nor " + excerpt(info.capturefile + "-1") +
                   " is in the archive", false;
}

std::string size_text(std::uint64_t bytes) {
    char text[32];
    if (bytes >= (1ull << 30)) std::snprintf(text, sizeof text, "%.1f GiB", static_cast<double>(bytes) / (1ull << 30));
    else if (bytes >= (1ull << 20)) std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1ull << 20));
    else std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    return text;
}

// Refuses, before anything is unpacked, an archive whose members share packed data and a
// request that means unpacking more than the limit.
bool check_work(SessionArchive& archive, const SessionInfo& info, const Chunks& chunks, double last_needed,
                const UnpackLimit& allowed, std::string& error) {
    const std::uint64_t file = archive_bytes(archive), packed = packed_bytes(archive);
    if (packed > file)
        return error = "its members claim " + size_text(packed) + " of packed data in a file of " + size_text(file) +
                       ": they share it, as only a zip bomb does", false;
    const double wanted = std::isfinite(last_needed) ? (std::max(0.0, last_needed) + 1.0) * info.unitsize : HUGE_VAL;
    const std::uint64_t work = wanted < static_cast<double>(chunks.bytes) ? static_cast<std::uint64_t>(wanted) : chunks.bytes;
    const std::uint64_t limit = std::max(allowed.floor, file > UINT64_MAX / allowed.ratio ? UINT64_MAX : file * allowed.ratio);
    if (work <= limit) return true;
    return error = "reaching the samples asked for means unpacking " + size_text(work) + " from a file of " +
                   size_text(file) + ", more than the " + size_text(limit) +
                   " jexcap unpacks for it; a --period or --trigger nearer the start needs less", false;
}

} // namespace

bool read_session_samples(SessionArchive& archive, const SessionInfo& info, double tick_us, ChangeSink& sink,
                          std::string& error, Progress* progress, const UnpackLimit& limit) {
    Chunks chunks;
    if (!find_chunks(archive, info, chunks, error)) return false;
    sink.start(tick_us, 0);
    const double last_needed = sink.last_needed();
    if (!check_work(archive, info, chunks, last_needed, limit, error)) return false;
    SampleStream stream(info, sink);
    std::uint64_t unpacked = 0;
    bool enough = false;
    const BlockTaker take = [&](const unsigned char* bytes, std::size_t n) {
        stream.feed(bytes, n);
        unpacked += n;
        if (progress) progress->update(unpacked);
        enough = static_cast<double>(stream.count()) > last_needed;
        return !enough;
    };
    for (const std::string& name : chunks.names) {
        if (!stream_member(archive, name, take, error)) return false;
        if (enough) break;
    }
    return stream.finish(!enough, error);
}

} // namespace jexcap
