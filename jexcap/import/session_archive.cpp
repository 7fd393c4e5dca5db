#include "jexcap/import/session_archive.h"

#include <sys/stat.h>
#include <unistd.h>

#ifdef JEXCAP_HAVE_LIBZIP
#include <zip.h>
#endif

#include "jexcap/messages.h"

namespace jexcap {

#ifdef JEXCAP_HAVE_LIBZIP

struct SessionArchive {
    zip_t* zip;
    std::uint64_t bytes;
};

void SessionArchiveCloser::operator()(SessionArchive* archive) const {
    if (!archive) return;
    zip_discard(archive->zip);
    delete archive;
}

namespace {

std::string zip_message(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

} // namespace

SessionArchivePtr open_session_archive(int fd, std::string& error) {
    struct stat info{};
    const int own = ::dup(fd); // zip_fdopen takes the descriptor it is given
    int code = ZIP_ER_OPEN;
    zip_t* zip = own >= 0 && ::fstat(own, &info) == 0 ? zip_fdopen(own, ZIP_RDONLY, &code) : nullptr;
    if (!zip) {
        if (own >= 0) ::close(own);
        error = "not a readable session file (" + zip_message(code) + ")";
        return nullptr;
    }
    return SessionArchivePtr(new SessionArchive{zip, static_cast<std::uint64_t>(info.st_size)});
}

SessionArchivePtr open_session_archive(std::string_view bytes, std::string& error) {
    zip_error_t zerror;
    zip_error_init(&zerror);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zerror);
    zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY, &zerror) : nullptr;
    if (!zip) {
        if (source) zip_source_free(source);
        error = std::string("not a readable session file (") + zip_error_strerror(&zerror) + ")";
        zip_error_fini(&zerror);
        return nullptr;
    }
    zip_error_fini(&zerror);
    return SessionArchivePtr(new SessionArchive{zip, bytes.size()});
}

MemberSize member_size(SessionArchive& archive, const std::string& name) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive.zip, name.c_str(), 0, &stat) != 0) return {};
    const bool sized = (stat.valid & ZIP_STAT_SIZE) && (stat.valid & ZIP_STAT_COMP_SIZE);
    return {true, sized ? stat.size : UINT64_MAX, sized ? stat.comp_size : UINT64_MAX};
}

std::uint64_t archive_bytes(const SessionArchive& archive) { return archive.bytes; }

std::uint64_t packed_bytes(SessionArchive& archive) {
    std::uint64_t total = 0;
    const zip_int64_t count = zip_get_num_entries(archive.zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.zip, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_COMP_SIZE))
            continue;
        total = stat.comp_size > UINT64_MAX - total ? UINT64_MAX : total + stat.comp_size;
    }
    return total;
}

bool stream_member(SessionArchive& archive, const std::string& name, const BlockTaker& take, std::string& error) {
    const MemberSize declared = member_size(archive, name);
    zip_file_t* file = declared.found ? zip_fopen(archive.zip, name.c_str(), 0) : nullptr;
    if (!file) return error = "cannot open " + excerpt(name) + ": " + zip_strerror(archive.zip), false;
    static unsigned char buffer[1 << 20];
    std::uint64_t left = declared.size;
    bool ok = true;
    for (;;) {
        // One byte past the declared size tells a member that unpacks to more.
        const zip_uint64_t want = left == 0 ? 1 : std::min<std::uint64_t>(left, sizeof buffer);
        const zip_int64_t got = zip_fread(file, buffer, want);
        if (got < 0) {
            ok = false, error = "cannot read " + excerpt(name) + ": " + zip_file_strerror(file);
        } else if (got > 0 && left == 0) {
            ok = false, error = excerpt(name) + " unpacks to more than the " + std::to_string(declared.size) +
                                " bytes the archive declares";
        } else if (got > 0 && take(buffer, static_cast<std::size_t>(got))) {
            left -= static_cast<std::uint64_t>(got);
            continue;
        }
        break;
    }
    zip_fclose(file);
    return ok;
}

#else

struct SessionArchive {};
void SessionArchiveCloser::operator()(SessionArchive* archive) const { delete archive; }

SessionArchivePtr open_session_archive(int, std::string& error) {
    error = "this jexcap was built without libzip: session files are not available";
    return nullptr;
}
SessionArchivePtr open_session_archive(std::string_view, std::string& error) { return open_session_archive(-1, error); }
MemberSize member_size(SessionArchive&, const std::string&) { return {}; }
std::uint64_t archive_bytes(const SessionArchive&) { return 0; }
std::uint64_t packed_bytes(SessionArchive&) { return 0; }
bool stream_member(SessionArchive&, const std::string&, const BlockTaker&, std::string& error) {
    error = "no libzip";
    return false;
}

#endif

} // namespace jexcap
