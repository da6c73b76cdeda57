#include "engine/fs/budget/folder_in_memory.h"

#include <unistd.h>

namespace vorlent {

namespace {

constexpr std::size_t kReadBufferSize = 16 * 1024;

}  // namespace

void FolderInMemory::readRest(int folder, const char* records, std::size_t length, bool atEnd,
                              const NamePattern& pattern) {
    if (records)
        keepRecords(folder, records, length, pattern);
    if (atEnd)
        return;
    std::vector<char> scratch(kReadBufferSize);
    long read;
    while ((read = getdents64(folder, scratch.data(), scratch.size())) > 0)
        keepRecords(folder, scratch.data(), static_cast<std::size_t>(read), pattern);
}

bool FolderInMemory::next(DirEntry& entry) {
    if (position_ >= entries_.size())
        return false;
    const KeptEntry& kept = entries_[position_++];
    entry = kept.entry;
    entry.name = std::string_view(names_.data() + kept.nameOffset, kept.nameLength);
    return true;
}

void FolderInMemory::keepRecords(int folder, const char* records, std::size_t length,
                                 const NamePattern& pattern) {
    for (std::size_t at = 0; at < length;) {
        DirentRecord record = recordAt(records + at);
        at += record.length;
        if (!pattern.admits(record.name))
            continue;
        DirEntry entry;
        if (!describeEntry(folder, record.name, record.type, entry))
            continue;
        KeptEntry kept{names_.size(), entry.name.size(), entry};
        kept.entry.name = {};
        names_.insert(names_.end(), entry.name.begin(), entry.name.end());
        entries_.push_back(kept);
    }
}

}  // namespace vorlent
