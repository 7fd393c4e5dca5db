// The zip functions in the programs: the zip module is opened on the first archive.
#include "platform/modules/module_loader.h"
#include "platform/zip/zip_archive.h"
#include "platform/zip/zip_module.h"

namespace jex::zip {
namespace {

// The module's table, or nullptr with the reason it is not there.
const ZipModule* zip_module(std::string& reason) {
    return modules::module_table<ZipModule>("jexlogic_zip", "jexlogic_zip_module", false, kZipModuleVersion, reason);
}

// An archive exists only where the module opened it, so every call on one finds it there.
const ZipModule& opened_module() {
    std::string reason;
    return *zip_module(reason);
}

} // namespace

bool zip_available(std::string& reason) { return zip_module(reason) != nullptr; }

void ArchiveCloser::operator()(Archive* archive) const {
    if (archive) opened_module().close(archive);
}

ArchivePtr open_file(int fd, std::string& reason) {
    const ZipModule* module = zip_module(reason);
    return ArchivePtr(module ? module->open_file(fd, reason) : nullptr);
}

ArchivePtr open_bytes(std::string_view bytes, std::string& reason) {
    const ZipModule* module = zip_module(reason);
    return ArchivePtr(module ? module->open_bytes(bytes, reason) : nullptr);
}

MemberSize member_size(Archive& archive, const std::string& name) { return opened_module().member_size(archive, name); }
std::uint64_t archive_bytes(const Archive& archive) { return opened_module().archive_bytes(archive); }
std::uint64_t packed_bytes(Archive& archive) { return opened_module().packed_bytes(archive); }

bool stream_member(Archive& archive, const std::string& name, const std::string& shown_name, const BlockTaker& take,
                   std::string& error) {
    return opened_module().stream_member(archive, name, shown_name, take, error);
}

bool pack_members(const std::vector<Member>& members, std::string& out, std::string& error) {
    const ZipModule* module = zip_module(error);
    return module && module->pack_members(members, out, error);
}

} // namespace jex::zip
