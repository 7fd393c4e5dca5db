// The zip module's functions over libzip.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <zip.h>

#include "platform/zip/zip_module.h"

namespace jex::zip {

// What the opaque handle of zip_archive.h points to: it owns the libzip handle until
// close_archive, and keeps the archive's size as it was at opening.
struct Archive {
    zip_t* zip;
    std::uint64_t bytes;
};

// Named apart from the program's side of the same calls (zip_loader.cpp), which argument-
// dependent lookup would find as well.
namespace {

// The text belongs to the error object, so it is copied into a string before zip_error_fini frees
// it.
std::string zip_message(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

Archive* open_fd_archive(int fd, std::string& reason) {
    struct stat info{};
    const int own = ::dup(fd); // zip_fdopen takes the descriptor it is given
    // Stands as the reason when dup or fstat fails, as zip_fdopen then never runs to set a code.
    int code = ZIP_ER_OPEN;
    zip_t* zip = own >= 0 && ::fstat(own, &info) == 0 ? zip_fdopen(own, ZIP_RDONLY, &code) : nullptr;
    if (!zip) {
        // A failed zip_fdopen leaves the descriptor open, so the duplicate is closed here; after a
        // successful one it belongs to libzip.
        if (own >= 0) ::close(own);
        reason = zip_message(code);
        return nullptr;
    }
    return new Archive{zip, static_cast<std::uint64_t>(info.st_size)};
}

Archive* open_byte_archive(std::string_view bytes, std::string& reason) {
    zip_error_t zerror;
    zip_error_init(&zerror);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zerror);
    zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY, &zerror) : nullptr;
    if (!zip) {
        // A failed open leaves the source with the caller; after a successful one the archive owns
        // it.
        if (source) zip_source_free(source);
        reason = zip_error_strerror(&zerror);
        zip_error_fini(&zerror);
        return nullptr;
    }
    zip_error_fini(&zerror);
    return new Archive{zip, bytes.size()};
}

void close_archive(Archive* archive) {
    // Not zip_close, as a read-only archive has nothing to write back.
    zip_discard(archive->zip);
    delete archive;
}

MemberSize size_of_member(Archive& archive, const std::string& name) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive.zip, name.c_str(), 0, &stat) != 0) return {};
    // The sizes count only together: if either is unknown, both become UINT64_MAX, which for
    // unpack_member amounts to no limit.
    const bool sized = (stat.valid & ZIP_STAT_SIZE) && (stat.valid & ZIP_STAT_COMP_SIZE);
    return {true, sized ? stat.size : UINT64_MAX, sized ? stat.comp_size : UINT64_MAX};
}

std::uint64_t bytes_of_archive(const Archive& archive) { return archive.bytes; }

std::uint64_t packed_bytes_of_archive(Archive& archive) {
    std::uint64_t total = 0;
    const zip_int64_t count = zip_get_num_entries(archive.zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.zip, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_COMP_SIZE))
            continue;
        // Saturates instead of wrapping: with total at UINT64_MAX - 10, a member of 20 bytes gives
        // UINT64_MAX, not 9.
        total = stat.comp_size > UINT64_MAX - total ? UINT64_MAX : total + stat.comp_size;
    }
    return total;
}

bool unpack_member(Archive& archive, const std::string& name, const std::string& shown_name, const BlockTaker& take,
                   std::string& error) {
    const MemberSize declared = size_of_member(archive, name);
    zip_file_t* file = declared.found ? zip_fopen(archive.zip, name.c_str(), 0) : nullptr;
    if (!file) return error = "cannot open " + shown_name + ": " + zip_strerror(archive.zip), false;
    // Shared by every call, so take must be done with the bytes when it returns and must not
    // stream another member meanwhile.
    static unsigned char buffer[1 << 20];
    // What the member may still give. One declared as 1,500,000 bytes is asked for 1,048,576, then
    // 451,424, then 1, which must bring nothing; shorter reads only add rounds.
    std::uint64_t left = declared.size;
    bool ok = true;
    for (;;) {
        // One byte past the declared size tells a member that unpacks to more.
        const zip_uint64_t want = left == 0 ? 1 : std::min<std::uint64_t>(left, sizeof buffer);
        const zip_int64_t got = zip_fread(file, buffer, want);
        if (got < 0) {
            ok = false, error = "cannot read " + shown_name + ": " + zip_file_strerror(file);
        } else if (got > 0 && left == 0) {
            ok = false, error = shown_name + " unpacks to more than the " + std::to_string(declared.size) +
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

bool add_member(zip_t* archive, const Member& member) {
    // The last 0 leaves the contents with the caller: libzip reads them in place during zip_close,
    // so the members must stay unchanged until then.
    zip_source_t* source = zip_source_buffer(archive, member.contents.data(), member.contents.size(), 0);
    if (!source) return false;
    // Takes over the source on success only. Without an overwrite flag, a name that is already in
    // the archive fails, and the whole pack with it.
    if (zip_file_add(archive, member.name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(source);
        return false;
    }
    return true;
}

bool read_back(zip_source_t* source, std::string& out) {
    zip_stat_t info;
    if (zip_source_stat(source, &info) != 0 || zip_source_open(source) != 0) return false;
    out.resize(static_cast<std::size_t>(info.size));
    const zip_int64_t n = zip_source_read(source, out.data(), info.size);
    zip_source_close(source);
    return n == static_cast<zip_int64_t>(info.size);
}

bool pack_archive(const std::vector<Member>& members, std::string& out, std::string& error) {
    zip_error_t zip_error;
    zip_error_init(&zip_error);
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &zip_error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_TRUNCATE, &zip_error) : nullptr;
    bool ok = false;
    if (archive) {
        zip_source_keep(source); // the written archive outlives zip_close
        bool added = true;
        for (const Member& m : members) added = added && add_member(archive, m);
        const bool closed = added && zip_close(archive) == 0;
        // A failed zip_close leaves the handle open, so it is discarded here; a successful one has
        // already freed it.
        if (!closed) zip_discard(archive);
        ok = closed && read_back(source, out);
    }
    // Drops the reference kept above, or the original one when the open failed.
    if (source) zip_source_free(source);
    zip_error_fini(&zip_error);
    if (!ok) error = "cannot build the archive";
    return ok;
}

} // namespace

const ZipModule& libzip_functions() {
    static const ZipModule module{kZipModuleVersion, open_fd_archive,         open_byte_archive, close_archive,
                                  size_of_member,    bytes_of_archive,        packed_bytes_of_archive,
                                  unpack_member,     pack_archive};
    return module;
}

} // namespace jex::zip
