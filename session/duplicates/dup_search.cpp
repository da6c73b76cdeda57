#include "session/duplicates/dup_search.h"

#include <string_view>
#include <utility>

#include "engine/search/file_search.h"

namespace vorlent {

namespace {

class WantedName final : public FileNameTest {
public:
    explicit WantedName(const DupNameMatch& match) : match_(match) {}
    bool wanted(std::string_view name) const override { return match_.matches(name); }

private:
    const DupNameMatch& match_;
};

// The folder's text: the root text for the root, else the root without its "\", then "\" and
// each name as listed ("c:\docs\old").
std::string folderTextOf(std::string_view rootText, std::string_view relativeFolder) {
    if (relativeFolder.empty())
        return std::string(rootText);
    std::string text(rootWithoutSeparator(rootText));
    text.reserve(text.size() + 1 + relativeFolder.size());
    text += '\\';
    for (const char c : relativeFolder)
        text += c == '/' ? '\\' : c;
    return text;
}

}  // namespace

DupSearchResult SearchDuplicates(const DupSearchParts& parts, const DupSearchRequest& request,
                                 const std::function<bool()>& cut, unsigned threads,
                                 ThreadStarter& starter) {
    DupSearchResult result;
    if (request.volumeRoot.empty())
        return result;
    const WantedName wanted(request.match);
    const FileSearchRequest files{request.volumeRoot, wanted, request.stopCount, {}};
    FileSearchResult found = SearchFiles(parts.fileSystem, files, cut, threads, starter);
    result.foldersOpened = found.foldersOpened;
    result.cut = found.cut;

    const DupRowMaker maker(request.rootText, request.volumeRoot, parts.format, parts.separators);
    result.rows.reserve(found.files.size());
    std::string folderText;
    const std::string* lastFolder = nullptr;
    for (const FoundFile& file : found.files) {
        // The files of one folder stand together: their folder's text is made once.
        if (!lastFolder || *lastFolder != file.relativeFolder) {
            folderText = folderTextOf(request.rootText, file.relativeFolder);
            lastFolder = &file.relativeFolder;
        }
        result.rows.push_back(
            maker.makeRow(file.name, folderText, file.relativeFolder, file.details));
    }
    return result;
}

}  // namespace vorlent
