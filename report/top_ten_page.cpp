#include "report/top_ten_page.h"

#include <QGroupBox>
#include <QLabel>
#include <memory>

#include "toolkit/page_builder.h"
#include "toolkit/text.h"

namespace vorlent {

TopTenPage::TopTenPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet3"));

    TopTen = toolkit::named(new toolkit::ReportListView(this), "TopTen");
    TopTen->setColumns({{QStringLiteral("Name"), 145, Qt::AlignLeft},
                        {QStringLiteral("Size"), 85, Qt::AlignRight}});
    TopTen->setMultiSelection(false);
    TopTen->setSelectionShownUnfocused(false);
    // A display of the table and nothing else: the headers do nothing when clicked.
    TopTen->setHeaderActionsEnabled(false);
    TopTen->setFocusPolicy(Qt::ClickFocus);
    TopTen->addRow({"Filename", {"N/A"}, nullptr});
    Panel3 = toolkit::addBottomPanel(this, TopTen, "Panel3", 36);

    GroupBox5 = toolkit::makeGroupBox(Panel3, "GroupBox5", QString(), {4, -1, 259, 34});
    Label17 = toolkit::makeCaptionLabel(GroupBox5, "Label17",
                                        QStringLiteral("Space used by Top 20:"), {33, 13});
    ttsize = toolkit::makeValueLabel(GroupBox5, "ttsize", {149, 13}, {80, 14});

    // The list shows a file's name, the status bar its folder, and only for the row in hand:
    // the name's tooltip gives the whole path of the file.
    TopTen->setCellToolTips([this](int row, int column) { return filePathOf(row, column); });

    // Every change the list reports for a row counts, whatever its kind.
    connect(TopTen, &toolkit::ReportListView::rowChanged, this, &TopTenPage::TopTenChange);
}

void TopTenPage::fill(std::vector<TopTenRow> rows) {
    std::vector<toolkit::ListRow> listRows;
    listRows.reserve(rows.size());
    for (TopTenRow& row : rows) {
        listRows.push_back(
            {std::move(row.name),
             {std::move(row.sizeText)},
             std::make_unique<TopTenRowData>(std::move(row.folderPath), std::move(row.nativeFolder),
                                             row.size, row.identity)});
    }
    TopTen->addRows(std::move(listRows));
}

QString TopTenPage::filePathOf(int row, int column) const {
    if (column != 0 || row < 0 || row >= TopTen->rowCount())
        return {};
    const auto* folder = dynamic_cast<const TopTenRowData*>(TopTen->rowData(row));
    if (folder == nullptr)
        return {};
    return toolkit::displayText(folder->folderPath + '\\' + TopTen->row(row).caption);
}

void TopTenPage::TopTenChange(int row) {
    if (row < 0 || row >= TopTen->rowCount())
        return;
    const auto* folder = dynamic_cast<const TopTenRowData*>(TopTen->rowData(row));
    if (folder == nullptr)
        return;
    emit showStatus(toolkit::displayText(folder->folderPath));
}

}  // namespace vorlent
