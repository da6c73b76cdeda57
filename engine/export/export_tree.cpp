#include "engine/export/export_tree.h"

#include <cstring>

namespace vorlent {

std::uint32_t NameStore::keep(std::string_view name) {
    // Names are far shorter than a block (at most kLongestName).
    if (kBlockSize - used_ < name.size()) {
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
        used_ = 0;
    }
    std::memcpy(blocks_.back().get() + used_, name.data(), name.size());
    const auto reference =
        static_cast<std::uint32_t>(((blocks_.size() - 1) << kOffsetBits) | used_);
    used_ += name.size();
    return reference;
}

}  // namespace vorlent
