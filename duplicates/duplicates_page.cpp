#include "duplicates/duplicates_page.h"

#include <QGroupBox>
#include <QLabel>
#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "duplicates/dup_file_info.h"
#include "toolkit/message_boxes.h"
#include "toolkit/page_builder.h"
#include "toolkit/text.h"

namespace vorlent {

namespace {

// Room for any count in plain digits, a sign included.
constexpr std::size_t kCountDigits = 20;

}  // namespace

DuplicatesPage::DuplicatesPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet4"));

    duplist = toolkit::named(new toolkit::ReportListView(this), "duplist");
    duplist->setColumns({{QStringLiteral("Name"), 145, Qt::AlignLeft},
                         {QStringLiteral("Count"), 85, Qt::AlignRight}});
    // With one row selected at most, duplistDblClick can take the first selected row as the one
    // meant.
    duplist->setMultiSelection(false);
    duplist->setSelectionShownUnfocused(false);
    // This row's count is no number, so a double-click on it ends in the error box and not in the
    // dialog.
    duplist->addRow({"Filename", {"N/A"}, nullptr});
    Panel2 = toolkit::addBottomPanel(this, duplist, "Panel2", 35);

    GroupBox4 = toolkit::makeGroupBox(Panel2, "GroupBox4", QString(), {4, -2, 260, 35});
    Label16 = toolkit::makeCaptionLabel(GroupBox4, "Label16",
                                        QStringLiteral("Duplicate file count:"), {42, 13});
    dupfcount = toolkit::makeValueLabel(GroupBox4, "dupfcount", {137, 13}, {86, 13});

    connect(duplist, &toolkit::ReportListView::rowDoubleClicked, this,
            &DuplicatesPage::duplistDblClick);
}

void DuplicatesPage::setDuplicateFiles(TDupFileInfo& dialog, std::function<char()> driveLetter,
                                       toolkit::MessageBoxes& messageBoxes) {
    // Only the addresses of the dialog and the message boxes are kept, so both must outlive their
    // use here. The drive letter is asked for anew at each double-click.
    dupFileInfo_ = &dialog;
    driveLetter_ = std::move(driveLetter);
    messageBoxes_ = &messageBoxes;
}

void DuplicatesPage::duplistDblClick() {
    const std::vector<int> selected = duplist->selectedRows();
    // The one null check also covers driveLetter_ and messageBoxes_, because setDuplicateFiles
    // sets all three together.
    if (selected.empty() || dupFileInfo_ == nullptr)
        return;
    const toolkit::RowTexts row = duplist->rowTexts(selected.front());
    const std::string countText(row.subItem(0));
    std::int32_t count = 0;
    const auto [end, error] =
        std::from_chars(countText.data(), countText.data() + countText.size(), count);
    // The whole text must be a number: "12x" stops the parse at the x and is refused. A number
    // above 2147483647 does not fit the count and is refused as well.
    if (error != std::errc{} || end != countText.data() + countText.size() || countText.empty()) {
        messageBoxes_->showErrorBox(QStringLiteral("'%1' is not a valid integer value")
                                        .arg(toolkit::displayText(countText)));
        return;
    }
    // The braces build the string from two characters, 'c' and ':' giving "c:". Parentheses would
    // pick the constructor that takes a length and a character, and make 99 colons.
    dupFileInfo_->ShowDuplicates(std::string{driveLetter_(), ':'}, std::string(row.caption()),
                                 count);
}

toolkit::RowBlock DuplicatesPage::rowBlockOf(const std::vector<DuplicateRow>& rows) {
    // The texts' exact size, so that a million rows reserve no room for digits they lack.
    std::array<char, kCountDigits> digits{};
    std::size_t textBytes = 0;
    for (const DuplicateRow& row : rows) {
        const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), row.count);
        textBytes += row.name.size() + static_cast<std::size_t>(written.ptr - digits.data());
    }
    toolkit::RowBlock block;
    block.reserve(rows.size(), 2, textBytes);
    for (const DuplicateRow& row : rows) {
        const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), row.count);
        block.addRow(row.name, {std::string_view(digits.data(), static_cast<std::size_t>(
                                                                    written.ptr - digits.data()))});
    }
    return block;
}

void DuplicatesPage::addRows(toolkit::RowBlock rows) {
    duplist->addRows(std::move(rows));
}

}  // namespace vorlent
