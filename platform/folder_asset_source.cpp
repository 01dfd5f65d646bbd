#include "platform/folder_asset_source.h"

#include <cerrno>

namespace cr {

FolderAssetSource::FolderAssetSource(std::vector<std::filesystem::path> folders) {
    for (auto& folder : folders)
        if (!folder.empty()) folders_.push_back(std::move(folder));
}

std::string FolderAssetSource::describe() const {
    std::string out;
    for (const auto& folder : folders_) out += (out.empty() ? "" : ", ") + folder.string();
    return out.empty() ? "no folder" : out;
}

FileText FolderAssetSource::readChecked(const std::string& name, std::size_t maxBytes, bool headOnly,
                                        std::uintmax_t& fullSize) const {
    for (const auto& folder : folders_) {
        FileText read = headOnly ? readRegularFileHead(folder / name, maxBytes, fullSize)
                                 : readRegularFile(folder / name, maxBytes);
        // Only a file that is not in this folder is looked for in the next one; any other failure is its answer.
        if (read.text || (read.errorNumber != ENOENT && read.errorNumber != ENOTDIR)) return read;
    }
    FileText missing;
    missing.errorNumber = ENOENT;
    missing.error = "no such file in " + describe();
    return missing;
}

bool FolderAssetSource::existsChecked(const std::string& name) const {
    std::error_code ec;  // a name too long for the file system is simply not there
    for (const auto& folder : folders_)
        if (std::filesystem::is_regular_file(folder / name, ec)) return true;
    return false;
}

}  // namespace cr
