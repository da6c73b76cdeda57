#include "ui/file_list_window_view.h"

#include <QTabWidget>
#include <memory>
#include <utility>

#include "toolkit/focus_keeping.h"
#include "toolkit/list_row.h"
#include "toolkit/report_list_view.h"
#include "toolkit/row_block.h"
#include "toolkit/text.h"

namespace vorlent {

FileListWindowView::FileListWindowView(FileListWidgets widgets)
    : widgets_(std::move(widgets)), changes_(widgets_.window) {}

void FileListWindowView::setStatus(ListingNumber listing, const std::string& text) {
    changes_.post(listing, [this, text] {
        if (!statusKept_)
            widgets_.showStatus(toolkit::displayText(text));
    });
}

void FileListWindowView::setPagelisterEnabled(ListingNumber listing, bool enabled) {
    changes_.post(listing, [this, enabled] {
        toolkit::setEnabledKeepingFocus(*widgets_.Pagelister, enabled);
    });
}

void FileListWindowView::clearFileList() {
    widgets_.filelist->beginUpdate();
    widgets_.filelist->clear();
    widgets_.filelist->endUpdate();
    linkedFiles_.clear();
    identities_.clear();
    singleNameBytes_ = 0;
    linkedBytes_ = 0;
}

void FileListWindowView::addFileRows(ListingNumber listing, std::vector<FileRow> rows) {
    // The block is made on the listing thread, so the window thread only appends it.
    std::size_t textBytes = 0;
    for (const FileRow& row : rows) {
        textBytes += row.name.size() + row.sizeText.size();
    }
    auto block = std::make_shared<toolkit::RowBlock>();
    block->reserve(rows.size(), 2, textBytes);
    // Few files have other names: only those are kept, by name (unique in a folder).
    auto linked = std::make_shared<std::vector<std::pair<std::string, LinkedFile>>>();
    auto identities = std::make_shared<ListedFileIdentities>();
    std::int64_t singleNameBytes = 0;
    std::int64_t linkedBytes = 0;
    for (const FileRow& row : rows) {
        block->addRow(row.name, {row.sizeText});
        identities->add(row.name, row.identity);
        if (row.linkCount > 1) {
            linked->emplace_back(row.name, LinkedFile{row.linkCount, row.size});
            linkedBytes += row.size;
        } else {
            singleNameBytes += row.size;
        }
    }
    rows = {};
    changes_.post(listing, [this, block, linked, identities, singleNameBytes, linkedBytes] {
        widgets_.filelist->addRows(std::move(*block));
        identities_.append(std::move(*identities));
        for (auto& [name, file] : *linked)
            linkedFiles_.insert_or_assign(std::move(name), file);
        singleNameBytes_ += singleNameBytes;
        linkedBytes_ += linkedBytes;
    });
}

const FileListWindowView::LinkedFile* FileListWindowView::linkedFile(std::string_view name) const {
    const auto found = linkedFiles_.find(std::string(name));
    return found == linkedFiles_.end() ? nullptr : &found->second;
}

void FileListWindowView::showErrorBox(const std::string& message) {
    // Queued behind the changes handed over before it, in the order they were made.
    changes_.guiThread().post([this, message] {
        if (messageBoxes_ != nullptr)
            messageBoxes_->showErrorBox(toolkit::displayText(message));
    });
}

}  // namespace vorlent
