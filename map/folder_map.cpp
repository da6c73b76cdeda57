#include "map/folder_map.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "session/scan/folder_paths.h"
#include "toolkit/folder_tree_model.h"
#include "toolkit/text.h"

namespace vorlent {

namespace {

const char* const kNothingShownText = "No folder is shown.";
const char* const kDriveNotReadyText = "Drive not ready";
const char* const kScanningText = "The drive is being scanned again.";
const char* const kScannedText =
    "The scan has ended. Choose \"Show map\" on a folder of the tree to see its map.";

// The parent owns the button, so nothing here deletes it. The object name makes it reachable
// through findChild.
QPushButton* newButton(const QString& caption, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

TFolderMap::TFolderMap(toolkit::FolderTreeModel& tree, const ValueFormat& format,
                       toolkit::MessageBoxes& messageBoxes, QWidget* parent)
    : QWidget(parent, Qt::Window), tree_(tree), format_(format), messageBoxes_(messageBoxes) {
    setObjectName(QStringLiteral("FolderMap"));
    setWindowTitle(QStringLiteral("Folder map"));
    resize(640, 600);

    Backbutton = newButton(QStringLiteral("Back"), QStringLiteral("Backbutton"), this);
    Ringsbutton = newButton(QStringLiteral("Rings"), QStringLiteral("Ringsbutton"), this);
    Treemapbutton = newButton(QStringLiteral("Treemap"), QStringLiteral("Treemapbutton"), this);
    Savebutton = newButton(QStringLiteral("Save picture..."), QStringLiteral("Savebutton"), this);
    Typesbutton = newButton(QStringLiteral("File types"), QStringLiteral("Typesbutton"), this);
    Diskbox = new QCheckBox(QStringLiteral("Size on disk"), this);
    Diskbox->setObjectName(QStringLiteral("Diskbox"));
    Diskbox->setToolTip(
        QStringLiteral("Measure the pieces by the blocks their files take on the disk rather "
                       "than by the files' sizes"));
    Ringsbutton->setCheckable(true);
    Treemapbutton->setCheckable(true);
    Ringsbutton->setChecked(true);
    auto* views = new QButtonGroup(this);
    views->addButton(Ringsbutton);
    views->addButton(Treemapbutton);
    views->setExclusive(true);

    Captionlabel = new QLabel(this);
    Captionlabel->setObjectName(QStringLiteral("Captionlabel"));
    Captionlabel->setTextFormat(Qt::PlainText);
    QFont bold = Captionlabel->font();
    bold.setBold(true);
    Captionlabel->setFont(bold);
    Totallabel = new QLabel(this);
    Totallabel->setObjectName(QStringLiteral("Totallabel"));
    Totallabel->setTextFormat(Qt::PlainText);
    Canvas = new map::MapCanvas(format_, this);
    Canvas->setObjectName(QStringLiteral("Canvas"));
    Canvas->setEmptyText(QString::fromUtf8(kNothingShownText));
    Hoverlabel = new QLabel(this);
    Hoverlabel->setObjectName(QStringLiteral("Hoverlabel"));
    Hoverlabel->setTextFormat(Qt::PlainText);
    // A long path does not widen the window.
    Hoverlabel->setMinimumWidth(1);
    Captionlabel->setMinimumWidth(1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Backbutton);
    buttons->addSpacing(12);
    buttons->addWidget(Ringsbutton);
    buttons->addWidget(Treemapbutton);
    buttons->addSpacing(12);
    buttons->addWidget(Diskbox);
    buttons->addStretch(1);
    buttons->addWidget(Typesbutton);
    buttons->addWidget(Savebutton);
    auto* heading = new QHBoxLayout;
    heading->addWidget(Captionlabel, 1);
    heading->addWidget(Totallabel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(buttons);
    layout->addLayout(heading);
    layout->addWidget(Canvas, 1);
    layout->addWidget(Hoverlabel);

    SaveDialog1 = new QFileDialog(this, QStringLiteral("Save picture"));
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    SaveDialog1->setOptions(QFileDialog::DontUseNativeDialog);
    SaveDialog1->setNameFilter(QStringLiteral("PNG pictures (*.png)"));
    SaveDialog1->setDefaultSuffix(QStringLiteral("png"));

    connect(Backbutton, &QPushButton::clicked, this, &TFolderMap::BackbuttonClick);
    connect(Ringsbutton, &QPushButton::clicked, this, &TFolderMap::RingsbuttonClick);
    connect(Treemapbutton, &QPushButton::clicked, this, &TFolderMap::TreemapbuttonClick);
    connect(Savebutton, &QPushButton::clicked, this, &TFolderMap::SavebuttonClick);
    connect(Typesbutton, &QPushButton::clicked, this, &TFolderMap::TypesbuttonClick);
    connect(Diskbox, &QCheckBox::clicked, this, &TFolderMap::DiskboxClick);
    connect(Canvas, &map::MapCanvas::pieceHovered, this, &TFolderMap::showHovered);
    connect(Canvas, &map::MapCanvas::folderClicked, this, &TFolderMap::centreOn);
    connect(Canvas, &map::MapCanvas::folderDoubleClicked, this, &TFolderMap::folderChosen);
    connect(Canvas, &map::MapCanvas::folderMenuRequested, this, &TFolderMap::folderMenuRequested);
    // Emitted synchronously inside the model's beginUpdate, before its caller goes on to
    // change or release any node.
    connect(&tree_, &QAbstractItemModel::modelAboutToBeReset, this, &TFolderMap::treeResetting);
    showCentre();
}

TFolderMap::~TFolderMap() = default;

void TFolderMap::showFolder(const FolderNode* folder) {
    // During an update the engine may release nodes, so a folder passed now must not reach the
    // canvas.
    if (tree_.isUpdating())
        folder = nullptr;
    if (!folder)
        Canvas->setEmptyText(QString::fromUtf8(kNothingShownText));
    // The map is changed before the window is shown, so a reopened window does not first appear
    // with its earlier folder. Raising and activating matter when it is already open behind
    // others.
    centreOn(folder);
    show();
    raise();
    activateWindow();
}

void TFolderMap::centreOn(const FolderNode* folder) {
    // The root of a drive that was not ready holds nothing to map; it says so, as the tree does.
    const FolderNode* notReady = isDriveNotReady(folder) ? folder : nullptr;
    if (notReady) {
        Canvas->setEmptyText(QString::fromUtf8(kDriveNotReadyText));
        folder = nullptr;
    }
    Canvas->showFolder(folder);
    showCentre();
    if (notReady)
        Captionlabel->setText(toolkit::displayText(folderPathText(*notReady)));
}

bool TFolderMap::isDriveNotReady(const FolderNode* folder) {
    return folder && !folder->parent && folder->selectedImageIndex == kDriveNotReady;
}

void TFolderMap::showCentre() {
    const FolderNode* folder = Canvas->centre();
    Backbutton->setEnabled(folder && folder->parent);
    Savebutton->setEnabled(folder != nullptr);
    Ringsbutton->setEnabled(folder != nullptr);
    Treemapbutton->setEnabled(folder != nullptr);
    Typesbutton->setEnabled(folder != nullptr);
    // The pointer may rest on a piece of the new map already.
    showHovered(Canvas->hoveredItem());
    if (!folder) {
        Captionlabel->clear();
        Totallabel->clear();
        return;
    }
    Captionlabel->setText(toolkit::displayText(folderPathText(*folder)));
    const QString total =
        QString::fromStdString(format_.FormatSize(map::bytesOf(*folder, Canvas->measure())));
    Totallabel->setText(
        Canvas->measure() == map::MapMeasure::OnDisk ? total + QStringLiteral(" on disk") : total);
}

// Runs at the reset that begins an update and at the one that ends it; isUpdating tells them apart
// and picks the text. The null centre makes the canvas drop its scene and its remembered click as
// well, so no node pointer stays behind.
void TFolderMap::treeResetting() {
    Canvas->setEmptyText(QString::fromUtf8(tree_.isUpdating() ? kScanningText : kScannedText));
    centreOn(nullptr);
}

void TFolderMap::BackbuttonClick() {
    const FolderNode* folder = Canvas->centre();
    // The drive's root has no parent: the map goes no further up.
    if (folder && folder->parent)
        centreOn(folder->parent);
}

void TFolderMap::RingsbuttonClick() {
    // Keeps the button in step when the method is called from code rather than by a click.
    Ringsbutton->setChecked(true);
    Canvas->setView(map::MapView::Rings);
}

void TFolderMap::TreemapbuttonClick() {
    Treemapbutton->setChecked(true);
    Canvas->setView(map::MapView::Treemap);
}

void TFolderMap::DiskboxClick() {
    Canvas->setMeasure(Diskbox->isChecked() ? map::MapMeasure::OnDisk : map::MapMeasure::Sizes);
    showCentre();
}

void TFolderMap::TypesbuttonClick() {
    if (const FolderNode* folder = Canvas->centre())
        emit typesChosen(folder);
}

void TFolderMap::SavebuttonClick() {
    if (!Canvas->centre() || SaveDialog1->exec() != QDialog::Accepted)
        return;
    // value(0) gives an empty name when nothing is selected, and then nothing is written and no
    // message appears.
    const QString file = SaveDialog1->selectedFiles().value(0);
    if (!file.isEmpty() && !savePicture(file))
        messageBoxes_.showPlainMessage(QStringLiteral("The picture could not be written to ") +
                                       file + QStringLiteral("."));
}

bool TFolderMap::savePicture(const QString& file) {
    // The size is the whole window's, not the canvas's, so the map is laid out anew rather than
    // copied from the screen. The format is fixed: a file named "map.jpg" would still hold PNG
    // data.
    return Canvas->picture(size()).save(file, "PNG");
}

void TFolderMap::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Backspace) {
        BackbuttonClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFolderMap::showHovered(const map::MapItem* item) {
    // The item belongs to the canvas's scene and may be gone after the next rebuild, so its text
    // is taken now and the pointer is not kept.
    Hoverlabel->setText(item ? describe(*item) : QString());
}

QString TFolderMap::describe(const map::MapItem& item) const {
    // The folder is read before the kind is looked at, so items of all kinds must carry one; for
    // gathered files or folders it is the folder named after "in".
    const QString path = toolkit::displayText(folderPathText(*item.folder));
    const QString size = QString::fromStdString(format_.FormatSize(item.bytes));
    switch (item.kind) {
        case map::ItemKind::Folder:
            return path + QStringLiteral(" - ") + size;
        case map::ItemKind::Files:
            return QStringLiteral("Files in ") + path + QStringLiteral(" - ") + size;
        case map::ItemKind::Smaller:
            // The count is filled in before the path is joined on, so a "%1" inside a folder name
            // is left as it is. With 12 gathered the text begins "12 smaller folders in ".
            return QStringLiteral("%1 smaller folders in ").arg(item.gathered) + path +
                   QStringLiteral(" - ") + size;
    }
    return {};
}

}  // namespace vorlent
