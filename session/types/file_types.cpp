#include "session/types/file_types.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

#include "engine/capped_sum.h"
#include "engine/text.h"

namespace vorlent {

namespace {

// Lower case first ("jpg" before "JPG"), then by their bytes.
bool extensionBefore(const std::string& a, const std::string& b) {
    const std::string lowerA = toLowerAscii(a);
    const std::string lowerB = toLowerAscii(b);
    if (lowerA != lowerB)
        return lowerA < lowerB;
    return a > b;
}

void addTally(FileTypeRow& row, KeyTally& tally) {
    row.files = cappedSum(row.files, tally.files);
    row.bytes = cappedSum(row.bytes, tally.bytes);
    row.diskBytes = cappedSum(row.diskBytes, tally.diskBytes);
    for (TypedFile& file : tally.largest)
        row.largest.push_back(std::move(file));
}

std::string_view lastPart(std::string_view key) {
    const std::size_t dot = key.rfind('.');
    return dot == std::string_view::npos ? key : key.substr(dot + 1);
}

}  // namespace

std::vector<FileTypeRow> groupFileTypes(KeyTallies& tallies, FileTypeNames& names) {
    // By type id; the two groups under ids no type bears.
    std::map<std::string, FileTypeRow> byType;
    const std::string noExtension("\x01none");
    const std::string unknown("\x01unknown");
    for (auto& [key, tally] : tallies) {
        if (key.empty()) {
            FileTypeRow& row = byType[noExtension];
            row.kind = TypeRowKind::NoExtension;
            row.name = kNoExtensionRow;
            addTally(row, tally);
            continue;
        }
        TypeName type = names.typeOf(key);
        // A key of two parts that no type claims may still be known by its last part alone.
        if (type.id.empty() && lastPart(key).size() < key.size())
            type = names.typeOf(lastPart(key));
        if (type.id.empty()) {
            FileTypeRow& row = byType[unknown];
            row.kind = TypeRowKind::UnknownExtension;
            row.name = kUnknownExtensionRow;
            row.extensions.emplace_back(lastPart(key));
            addTally(row, tally);
            continue;
        }
        FileTypeRow& row = byType[type.id];
        row.kind = TypeRowKind::Type;
        row.id = type.id;
        row.name = type.comment.empty() ? type.id : type.comment;
        row.extensions.push_back(type.suffix.empty() ? key : type.suffix);
        addTally(row, tally);
    }
    tallies.clear();

    std::int64_t folderBytes = 0;
    for (const auto& [id, row] : byType)
        folderBytes = cappedSum(folderBytes, row.bytes);
    std::vector<FileTypeRow> rows;
    rows.reserve(byType.size());
    for (auto& [id, row] : byType) {
        std::sort(row.extensions.begin(), row.extensions.end(), extensionBefore);
        row.extensions.erase(std::unique(row.extensions.begin(), row.extensions.end()),
                             row.extensions.end());
        KeyTally gathered;
        gathered.largest = std::move(row.largest);
        gathered.finish();
        row.largest = std::move(gathered.largest);
        row.share = folderBytes > 0
                        ? static_cast<double>(row.bytes) / static_cast<double>(folderBytes)
                        : 0.0;
        rows.push_back(std::move(row));
    }
    sortFileTypes(rows, TypeColumn::Size, true);
    return rows;
}

void sortFileTypes(std::vector<FileTypeRow>& rows, TypeColumn column, bool descending) {
    const auto byName = [](const FileTypeRow& a, const FileTypeRow& b) {
        return std::tie(a.name, a.id) < std::tie(b.name, b.id);
    };
    // -1, 0 or 1 by the column alone.
    const auto compare = [column](const FileTypeRow& a, const FileTypeRow& b) -> int {
        const auto order = [](const auto& x, const auto& y) {
            return x < y ? -1 : (y < x ? 1 : 0);
        };
        switch (column) {
            case TypeColumn::Name:
                return order(a.name, b.name);
            case TypeColumn::Extensions:
                return order(a.extensions, b.extensions);
            case TypeColumn::Files:
                return order(a.files, b.files);
            case TypeColumn::Size:
            case TypeColumn::Share:
                return order(a.bytes, b.bytes);
            case TypeColumn::SizeOnDisk:
                return order(a.diskBytes, b.diskBytes);
        }
        return 0;
    };
    std::sort(rows.begin(), rows.end(), [&](const FileTypeRow& a, const FileTypeRow& b) {
        const int order = compare(a, b);
        if (order != 0)
            return descending ? order > 0 : order < 0;
        return byName(a, b);
    });
}

std::string extensionsText(const FileTypeRow& row, std::size_t most) {
    std::string text;
    for (std::size_t at = 0; at < row.extensions.size(); ++at) {
        if (at == most) {
            text += ", ...";
            break;
        }
        if (at > 0)
            text += ", ";
        text += row.extensions[at];
    }
    return text;
}

}  // namespace vorlent
