#include "engine/export/export_tree.h"

#include <cstring>

namespace vorlent {

const char* NameStore::keep(std::string_view name) {
    // Names are far shorter than a block (the reader takes none longer than kLongestName).
    if (kBlockSize - used_ < name.size()) {
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
        used_ = 0;
    }
    char* kept = blocks_.back().get() + used_;
    std::memcpy(kept, name.data(), name.size());
    used_ += name.size();
    return kept;
}

}  // namespace vorlent
