// The reader of export files on any bytes: it ends in a tree or in a message at an offset
// within the input, never in a crash, and a tree it gives holds only names a folder can hold.
//
// Input: the bytes of an export file.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/export/export_reader.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorlent;
    std::size_t at = 0;
    // Small reads, so that every piece also crosses a buffer's end.
    const ExportReadResult read = readExport(
        [&](char* buffer, std::size_t room) -> long {
            const std::size_t n = std::min({room, size - at, std::size_t{5}});
            std::copy(data + at, data + at + n, buffer);
            at += n;
            return static_cast<long>(n);
        },
        {.deepestNesting = 64, .mostMemory = 64 << 20});
    fuzz::require((read.tree != nullptr) != read.fault.has_value(), "a tree or a fault");
    if (read.fault) {
        fuzz::require(read.fault->offset <= size, "the fault lies within the input");
        fuzz::require(!read.fault->message.empty(), "the fault says what is wrong");
        return 0;
    }
    const ExportTree& tree = *read.tree;
    fuzz::require(!tree.folders.empty(), "a tree has its root");
    for (const ExportFolder& folder : tree.folders) {
        for (const ExportEntry& entry : folder.entries) {
            const std::string_view name = tree.name(entry);
            fuzz::require(!name.empty() && name != "." && name != "..", "an entry's name");
            fuzz::require(name.find('/') == std::string_view::npos, "no slash in a name");
            fuzz::require(entry.size >= 0, "no negative size");
            fuzz::require(entry.folder < tree.folders.size() + 1, "a folder of the tree");
        }
    }
    return 0;
}
