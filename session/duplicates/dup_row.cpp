#include "session/duplicates/dup_row.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "engine/text.h"

namespace vorlent {

namespace {

constexpr std::int64_t kMinutesPerDay = 24 * 60;

}  // namespace

int CompareDuplicateRows(const DupRow& row1, const DupRow& row2) {
    // Byte by byte, as unsigned bytes; a proper prefix is the smaller.
    const int byCaption = std::string_view(row1.name).compare(row2.name);
    if (byCaption != 0)
        return byCaption < 0 ? -1 : 1;
    // Whole days, cut toward zero.
    const std::int64_t days = (row1.shownMinute - row2.shownMinute) / kMinutesPerDay;
    if (days >= 1)
        return -1;
    if (days <= -1)
        return 1;
    return 0;
}

void SortDuplicateRows(std::vector<DupRow>& rows) {
    // Bottom-up merge: runs of width 1, 2, 4, ... are merged, the left run's row taken unless
    // the right run's row must go before it, so rows that count as equal keep their order.
    std::vector<DupRow> merged(rows.size());
    for (std::size_t width = 1; width < rows.size(); width *= 2) {
        for (std::size_t left = 0; left < rows.size(); left += 2 * width) {
            const std::size_t middle = std::min(left + width, rows.size());
            const std::size_t end = std::min(left + 2 * width, rows.size());
            std::size_t a = left;
            std::size_t b = middle;
            std::size_t out = left;
            while (a < middle && b < end) {
                if (CompareDuplicateRows(rows[b], rows[a]) < 0) {
                    merged[out++] = std::move(rows[b++]);
                } else {
                    merged[out++] = std::move(rows[a++]);
                }
            }
            while (a < middle)
                merged[out++] = std::move(rows[a++]);
            while (b < end)
                merged[out++] = std::move(rows[b++]);
        }
        rows.swap(merged);
    }
}

std::string_view rootWithoutSeparator(std::string_view rootText) {
    if (rootText.ends_with('\\'))
        rootText.remove_suffix(1);
    return rootText;
}

std::string locationOf(std::string_view folderText) {
    std::string location = toLowerAscii(folderText);
    const std::size_t colon = folderText.find(':');
    if (colon != std::string_view::npos && colon + 1 == folderText.size())
        location += '\\';
    return location;
}

DupRow DupRowMaker::makeRow(std::string_view name, std::string_view folderText,
                            std::string_view relativeFolder,
                            const SearchFileDetails& details) const {
    DupRow row;
    row.name = toLowerAscii(name);
    row.location = locationOf(folderText);
    row.sizeText = format_.FormatCount(details.size);
    ShownDateTime shown = showModificationTime(details.modified, separators_);
    row.dateText = std::move(shown.text);
    row.shownMinute = shown.minute;
    row.file.volumeRoot = volumeRoot_;
    row.file.relativePath.reserve(relativeFolder.size() + 1 + name.size());
    row.file.relativePath = relativeFolder;
    if (!relativeFolder.empty())
        row.file.relativePath += '/';
    row.file.relativePath += name;
    row.file.device = details.device;
    row.file.inode = details.inode;
    row.file.mount = details.mount;
    row.file.life = details.life;
    return row;
}

}  // namespace vorlent
