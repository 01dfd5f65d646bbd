#pragma once
// The desktop's asset source: one or more folders on disk, looked through in order; the first folder that
// holds a name answers for it. The game's folder comes first, then the build's generated files (the
// synthesised sounds) where they live apart from it.
#include <filesystem>
#include <vector>

#include "platform/asset_source.h"

namespace cr {

class FolderAssetSource final : public AssetSource {
public:
    explicit FolderAssetSource(std::vector<std::filesystem::path> folders);
    std::string describe() const override;
    const std::vector<std::filesystem::path>& folders() const { return folders_; }

protected:
    FileText readChecked(const std::string& name, std::size_t maxBytes, bool headOnly,
                         std::uintmax_t& fullSize) const override;
    bool existsChecked(const std::string& name) const override;

private:
    std::vector<std::filesystem::path> folders_;
};

}  // namespace cr
