/*
 * Builds the "Duplicate Files" dialog, a small fixed-size window that does not block the others,
 * and passes what the user does in it to a DuplicateFiles object. The constructor lays out the
 * widgets, wraps the dialog in a view, creates the DuplicateFiles object on that view, hands it
 * back to the view, and connects the signals last. The slots hold no logic of their own; only
 * window placement and the Enter key are decided here.
 */
#include "duplicates/dup_file_info.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <algorithm>
#include <utility>

#include "duplicates/dup_file_window_view.h"
#include "toolkit/report_list_view.h"

namespace vorlent {

namespace {

constexpr int kClientWidth = 497;
constexpr int kClientHeight = 240;
constexpr int kLabelLeft = 422;
constexpr int kLabelWidth = 69;
constexpr int kLabelHeight = 27;
// The label's bottom edge, 192 + 27 = 219, level with the bottom of the check box beside it.
constexpr int kLabelBottom = 192 + kLabelHeight;

QPushButton* button(QWidget* parent, const char* name, const char* caption, QRect place) {
    auto* made = new QPushButton(QString::fromLatin1(caption), parent);
    made->setObjectName(QString::fromLatin1(name));
    made->setGeometry(place);
    // Neither button is the dialog's default: Enter in the list presses nothing.
    made->setAutoDefault(false);
    made->setDefault(false);
    return made;
}

}  // namespace

TDupFileInfo::TDupFileInfo(const DupFileServices& services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("DupFileInfo"));
    setWindowTitle(QStringLiteral("Duplicate Files"));
    setModal(false);
    // Has to come before the view and the handlers: connectHandlers uses the widget pointers that
    // are set here.
    buildLayout();
    view_ = std::make_unique<DupFileWindowView>(*this, services.messageBoxes);
    files_ = std::make_unique<DuplicateFiles>(
        DuplicateFilesParts{services.fileSystem, services.drives, services.format,
                            services.separators, services.searchThreads},
        *view_);
    view_->setFiles(*files_);
    connectHandlers();
}

// The widgets are children of the dialog and are deleted by its base class, after this body, so
// they still exist while files_ shuts down.
TDupFileInfo::~TDupFileInfo() {
    // The retrieval thread ends before the view it calls goes.
    files_.reset();
}

void TDupFileInfo::buildLayout() {
    setFixedSize(kClientWidth, kClientHeight);

    filelist = new toolkit::ReportListView(this);
    filelist->setObjectName(QStringLiteral("filelist"));
    filelist->setGeometry(0, 0, 396, 221);
    filelist->setColumns({{QStringLiteral("Name"), 75, Qt::AlignLeft},
                          {QStringLiteral("In Location"), 100, Qt::AlignLeft},
                          {QStringLiteral("Size"), 85, Qt::AlignRight},
                          {QStringLiteral("Date/Time"), 90, Qt::AlignRight}});
    filelist->setMultiSelection(true);
    filelist->setSelectionShownUnfocused(true);
    filelist->setHeaderActionsEnabled(false);
    // A placeholder row filling all four columns, one name and three further texts, with a null
    // pointer in place of data. It is added before the signals are connected.
    filelist->addRow({"Filename", {"N/A", "N/A", "N/A"}, nullptr});

    Delete = button(this, "Delete", "Delete", {402, 21, 92, 25});
    Delete->setEnabled(false);
    Close = button(this, "Close", "Close", {402, 51, 92, 25});

    CheckBox1 = new QCheckBox(this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(405, 192, 15, 27);
    CheckBox1->setChecked(false);

    // A plain label: clicking it does not toggle the box. Its face may be wider than the
    // designed one; the label then keeps its left, its width and its bottom and grows upward,
    // so that its caption is never cut.
    Label1 = new QLabel(QStringLiteral("Same name, any extension."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Word wrap must already be on, so that the height is that of the wrapped text. If 69 pixels
    // of width need 40 of height, the top moves to 219 - 40 = 179; at 27 or less it stays at 192.
    const int labelHeight = std::max(kLabelHeight, Label1->heightForWidth(kLabelWidth));
    Label1->setGeometry(kLabelLeft, kLabelBottom - labelHeight, kLabelWidth, labelHeight);

    Status1 = new QStatusBar(this);
    Status1->setObjectName(QStringLiteral("Status1"));
    Status1->setGeometry(0, 221, kClientWidth, 19);
    Status1->setSizeGripEnabled(false);

    // The widgets were created with Delete ahead of Close, so the order is set by hand: list,
    // Close, Delete, check box. Each call continues from the widget the previous one ended on.
    setTabOrder(filelist, Close);
    setTabOrder(Close, Delete);
    setTabOrder(Delete, CheckBox1);
}

void TDupFileInfo::connectHandlers() {
    // Listens to clicked and not toggled, so a setChecked from code does not run the handler.
    connect(CheckBox1, &QCheckBox::clicked, this, &TDupFileInfo::CheckBox1Click);
    connect(filelist, &toolkit::ReportListView::listClicked, this, &TDupFileInfo::filelistClick);
    connect(filelist, &toolkit::ReportListView::rowRemoved, this, &TDupFileInfo::filelistDeletion);
    connect(Delete, &QPushButton::clicked, this, &TDupFileInfo::DeleteClick);
    connect(Close, &QPushButton::clicked, this, &TDupFileInfo::CloseClick);
}

void TDupFileInfo::ShowDuplicates(const std::string& root, const std::string& name,
                                  std::int32_t count) {
    files_->ShowDuplicates(root, name, count);
}

void TDupFileInfo::setRescan(std::function<bool(char)> rescan) {
    files_->setRescan(std::move(rescan));
}

void TDupFileInfo::CheckBox1Click(bool checked) {
    files_->CheckBox1Click(checked);
}

void TDupFileInfo::filelistClick() {
    files_->filelistClick();
}

void TDupFileInfo::filelistDeletion() {
    files_->filelistDeletion();
}

void TDupFileInfo::DeleteClick() {
    files_->DeleteClick();
}

void TDupFileInfo::CloseClick() {
    files_->CloseClick();
}

// Centres the dialog on its screen the first time only; later calls leave it where the user moved
// it. On a 1920 by 1080 screen the offsets are 711 and 420. On a screen smaller than the dialog
// they are held at 0, which keeps the title bar reachable.
void TDupFileInfo::showInFront() {
    if (!placed_) {
        const QRect screenArea = screen()->geometry();
        move(screenArea.left() + std::max(0, (screenArea.width() - width()) / 2),
             screenArea.top() + std::max(0, (screenArea.height() - height()) / 2));
        placed_ = true;
    }
    show();
    // For a dialog that is already visible, show changes nothing, so raising and activating it are
    // what bring it forward.
    raise();
    activateWindow();
}

void TDupFileInfo::keyPressEvent(QKeyEvent* event) {
    // A focused button takes Enter as it takes Space; Escape hides the dialog as its close box
    // does (QDialog's own handling), asking nothing.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter) {
        // The cast gives null when the focus is on the list, the check box or nothing, and Enter
        // then does nothing.
        if (auto* focused = qobject_cast<QPushButton*>(focusWidget());
            focused != nullptr && focused->isEnabled()) {
            focused->click();
        }
        // Accepted even when no button was pressed, so Enter never gets to QDialog's own handling
        // of the key.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace vorlent
