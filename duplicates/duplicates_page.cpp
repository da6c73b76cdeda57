#include "duplicates/duplicates_page.h"

#include <QGroupBox>
#include <QLabel>
#include <string>

#include "toolkit/page_builder.h"

namespace vorlent {

DuplicatesPage::DuplicatesPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet4"));

    duplist = toolkit::named(new toolkit::ReportListView(this), "duplist");
    duplist->setColumns({{QStringLiteral("Name"), 145, Qt::AlignLeft},
                         {QStringLiteral("Count"), 85, Qt::AlignRight}});
    duplist->setMultiSelection(false);
    duplist->setSelectionShownUnfocused(false);
    duplist->addRow({"Filename", {"N/A"}, nullptr});
    Panel2 = toolkit::addBottomPanel(this, duplist, "Panel2", 35);

    GroupBox4 = toolkit::makeGroupBox(Panel2, "GroupBox4", QString(), {4, -2, 260, 35});
    Label16 = toolkit::makeCaptionLabel(GroupBox4, "Label16",
                                        QStringLiteral("Duplicate file count:"), {42, 13});
    dupfcount = toolkit::makeValueLabel(GroupBox4, "dupfcount", {137, 13}, {86, 13});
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
