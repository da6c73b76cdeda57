#include "duplicates/duplicates_page.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>
#include <string>

namespace vorlent {

DuplicatesPage::DuplicatesPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet4"));

    duplist = new toolkit::ReportListView(this);
    duplist->setObjectName(QStringLiteral("duplist"));
    duplist->setColumns({{QStringLiteral("Name"), 145, Qt::AlignLeft},
                         {QStringLiteral("Count"), 85, Qt::AlignRight}});
    duplist->setMultiSelection(false);
    duplist->setSelectionShownUnfocused(false);
    duplist->addRow({"Filename", {"N/A"}, nullptr});

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(35);

    GroupBox4 = new QGroupBox(Panel2);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    GroupBox4->setGeometry(4, -2, 260, 35);

    Label16 = new QLabel(QStringLiteral("Duplicate file count:"), GroupBox4);
    Label16->setObjectName(QStringLiteral("Label16"));
    Label16->move(42, 13);
    Label16->adjustSize();

    dupfcount = new QLabel(QStringLiteral("0"), GroupBox4);
    dupfcount->setObjectName(QStringLiteral("dupfcount"));
    dupfcount->setGeometry(137, 13, 86, 13);
    dupfcount->setAlignment(Qt::AlignRight | Qt::AlignTop);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(duplist, 1);
    layout->addWidget(Panel2);
}

void DuplicatesPage::addRows(const std::vector<DuplicateRow>& rows) {
    std::vector<toolkit::ListRow> listRows;
    listRows.reserve(rows.size());
    for (const DuplicateRow& row : rows) {
        listRows.push_back({row.name, {std::to_string(row.count)}, nullptr});
    }
    duplist->addRows(std::move(listRows));
}

}  // namespace vorlent
