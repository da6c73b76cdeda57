#pragma once
// Which file each row of "Files of selected folder" was, found by the row's name (names are
// unique in a folder), so that the clean-up acts only on the very file listed. The rows
// themselves hold texts only and move when the list is sorted; this table keeps a name's hash
// and the file's identity, 40 bytes a row, in a vector that is sorted when first looked in.
// Two names of one hash tell neither: the clean-up then refuses both rather than guess.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/fs/listed_entry.h"

namespace vorlent {

class ListedFileIdentities {
public:
    void add(std::string_view name, const EntryIdentity& identity);
    // Takes in every file of the other table (a batch made on the listing's thread).
    void append(ListedFileIdentities&& other);
    void clear();
    std::size_t size() const { return files_.size(); }

    // The identity the listing read for the file of that name; none for a name not listed.
    std::optional<EntryIdentity> find(std::string_view name) const;

private:
    struct File {
        std::uint64_t nameHash;
        EntryIdentity identity;
    };
    static std::uint64_t hashOf(std::string_view name);

    mutable std::vector<File> files_;
    mutable bool sorted_ = true;
};

}  // namespace vorlent
