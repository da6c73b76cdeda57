#include "report/top_ten_page.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>
#include <memory>

#include "toolkit/text.h"

namespace vorlent {

TopTenPage::TopTenPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet3"));

    TopTen = new toolkit::ReportListView(this);
    TopTen->setObjectName(QStringLiteral("TopTen"));
    TopTen->setColumns({{QStringLiteral("Name"), 145, Qt::AlignLeft},
                        {QStringLiteral("Size"), 85, Qt::AlignRight}});
    TopTen->setMultiSelection(false);
    TopTen->setSelectionShownUnfocused(false);
    // A display of the table and nothing else: the headers do nothing when clicked.
    TopTen->setHeaderActionsEnabled(false);
    TopTen->setFocusPolicy(Qt::ClickFocus);
    TopTen->addRow({"Filename", {"N/A"}, nullptr});

    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedHeight(36);

    GroupBox5 = new QGroupBox(Panel3);
    GroupBox5->setObjectName(QStringLiteral("GroupBox5"));
    GroupBox5->setGeometry(4, -1, 259, 34);

    Label17 = new QLabel(QStringLiteral("Space used by Top 20:"), GroupBox5);
    Label17->setObjectName(QStringLiteral("Label17"));
    Label17->move(33, 13);
    Label17->adjustSize();

    ttsize = new QLabel(QStringLiteral("0"), GroupBox5);
    ttsize->setObjectName(QStringLiteral("ttsize"));
    ttsize->setGeometry(149, 13, 80, 14);
    ttsize->setAlignment(Qt::AlignRight | Qt::AlignTop);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(TopTen, 1);
    layout->addWidget(Panel3);

    // Every change the list reports for a row counts, whatever its kind.
    connect(TopTen, &toolkit::ReportListView::rowChanged, this, &TopTenPage::TopTenChange);
}

void TopTenPage::fill(std::vector<TopTenRow> rows) {
    std::vector<toolkit::ListRow> listRows;
    listRows.reserve(rows.size());
    for (TopTenRow& row : rows) {
        listRows.push_back({std::move(row.name),
                            {std::move(row.sizeText)},
                            std::make_unique<TopTenRowData>(std::move(row.folderPath))});
    }
    TopTen->addRows(std::move(listRows));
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
