#include "session/listing/listed_file_identities.h"

#include <algorithm>

namespace vorlent {

std::uint64_t ListedFileIdentities::hashOf(std::string_view name) {
    // FNV-1a, then a final mix, so that names that differ in one byte spread over all bits.
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char byte : name) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    return hash;
}

void ListedFileIdentities::add(std::string_view name, const EntryIdentity& identity) {
    const std::uint64_t hash = hashOf(name);
    if (sorted_ && !files_.empty() && files_.back().nameHash > hash)
        sorted_ = false;
    files_.push_back({hash, identity});
}

void ListedFileIdentities::append(ListedFileIdentities&& other) {
    if (files_.empty()) {
        files_ = std::move(other.files_);
        sorted_ = other.sorted_;
    } else {
        files_.insert(files_.end(), other.files_.begin(), other.files_.end());
        sorted_ = false;
    }
    other.clear();
}

void ListedFileIdentities::clear() {
    std::vector<File>().swap(files_);
    sorted_ = true;
}

std::optional<EntryIdentity> ListedFileIdentities::find(std::string_view name) const {
    if (!sorted_) {
        std::sort(files_.begin(), files_.end(),
                  [](const File& a, const File& b) { return a.nameHash < b.nameHash; });
        sorted_ = true;
    }
    const std::uint64_t hash = hashOf(name);
    const auto first = std::lower_bound(
        files_.begin(), files_.end(), hash,
        [](const File& file, std::uint64_t value) { return file.nameHash < value; });
    if (first == files_.end() || first->nameHash != hash)
        return std::nullopt;
    if (std::next(first) != files_.end() && std::next(first)->nameHash == hash)
        return std::nullopt;
    return first->identity;
}

}  // namespace vorlent
