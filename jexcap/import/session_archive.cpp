/*
 * Opens a session's zip archive from a descriptor or from memory and streams its members, wording
 * failures for the user. Both openers first ask whether zip support can be used, so that its
 * absence is reported differently from an unreadable archive.
 */
#include "jexcap/import/session_archive.h"

#include "jexcap/messages.h"

namespace jexcap {
namespace {

SessionArchivePtr refused(const std::string& reason, std::string& error) {
    error = "not a readable session file (" + reason + ")";
    return nullptr;
}

bool available(std::string& error) {
    std::string reason;
    if (jex::zip::zip_available(reason)) return true;
    error = "session files are not available: " + reason;
    return false;
}

} // namespace

SessionArchivePtr open_session_archive(int fd, std::string& error) {
    if (!available(error)) return nullptr;
    std::string reason;
    SessionArchivePtr archive = jex::zip::open_file(fd, reason);
    // The reason is used only when the archive is null; refused() then sets error and returns null
    // itself.
    return archive ? std::move(archive) : refused(reason, error);
}

SessionArchivePtr open_session_archive(std::string_view bytes, std::string& error) {
    if (!available(error)) return nullptr;
    std::string reason;
    SessionArchivePtr archive = jex::zip::open_bytes(bytes, reason);
    return archive ? std::move(archive) : refused(reason, error);
}

bool stream_member(SessionArchive& archive, const std::string& name, const BlockTaker& take, std::string& error) {
    return jex::zip::stream_member(archive, name, excerpt(name), take, error);
}

} // namespace jexcap
