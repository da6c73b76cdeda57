/*
 * Opens a help document in a text browser window and brings that window to the front. A request
 * passes two checks, the asked-for file name and the existence of the document on disk or among
 * the compiled-in resources; failing either ends in a message box and leaves the window as it was.
 * The document is held in one string that may be a qrc URL, a file URL or a plain path, so it is
 * turned into a path for the check and back into a URL for the browser.
 */
#include "toolkit/help_viewer.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "toolkit/message_boxes.h"
#include "toolkit/pictures.h"

namespace vorlent::toolkit {

namespace {

// The one help file the product has; a folder in front of it is ignored.
bool namesOwnHelpFile(const QString& helpFileName) {
    return QFileInfo(helpFileName)
               .fileName()
               .compare(QStringLiteral("vorlent.hlp"), Qt::CaseInsensitive) == 0;
}

// QFile cannot open qrc URLs, so "qrc:/help/vorlent.html" becomes ":/help/vorlent.html". A plain
// path has no scheme and comes back unchanged.
QString localPathOf(const QString& document) {
    const QUrl url(document);
    if (url.scheme() == QStringLiteral("qrc")) {
        return QStringLiteral(":") + url.path();
    }
    return url.isLocalFile() ? url.toLocalFile() : document;
}

}  // namespace

HelpViewer::HelpViewer(MessageBoxes& boxes, QWidget* parent, QString document)
    : QWidget(parent, Qt::Window),
      boxes_(boxes),
      document_(std::move(document)),
      browser_(new QTextBrowser(this)) {
    setWindowTitle(QStringLiteral("Vorlent Help"));
    // The built-in document is a resource too: unless registered, showContents would not find it.
    useResources();
    setWindowIcon(programIcon());
    resize(600, 520);
    browser_->setOpenLinks(true);
    browser_->setOpenExternalLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
}

bool HelpViewer::showContents(const QString& helpFileName, const QWidget* askingWindow) {
    const QString path = localPathOf(document_);
    if (!namesOwnHelpFile(helpFileName) || !QFile::exists(path)) {
        boxes_.showPlainMessage(QStringLiteral("The help file ") + helpFileName +
                                QStringLiteral(" cannot be found."));
        return false;
    }
    // The path form of a resource already starts with ":", so putting "qrc" in front gives a full
    // URL again.
    const QUrl url =
        document_.startsWith(QStringLiteral("qrc:")) || document_.startsWith(QStringLiteral(":"))
            ? QUrl(QStringLiteral("qrc") + path)
            : QUrl::fromLocalFile(path);
    browser_->setSource(url);
    browser_->verticalScrollBar()->setValue(0);
    // A viewer already open stays where the user has put it.
    if (askingWindow != nullptr && !isVisible())
        centreOn(*askingWindow);
    show();
    raise();
    activateWindow();
    return true;
}

void HelpViewer::centreOn(const QWidget& askingWindow) {
    // Client area on client area: the frames the desktop adds are alike.
    const QWidget& window = *askingWindow.window();
    QRect place(QPoint(), size());
    place.moveCenter(window.geometry().center());
    if (const QScreen* screen = window.screen()) {
        const QRect available = screen->availableGeometry();
        // Right and bottom are limited first, left and top last, so a window larger than the
        // screen keeps its top left corner visible. On a screen spanning 0 to 1919, a 600 wide
        // window reaching from 1501 to 2100 moves to 1320 to 1919.
        place.moveRight(std::min(place.right(), available.right()));
        place.moveBottom(std::min(place.bottom(), available.bottom()));
        place.moveLeft(std::max(place.left(), available.left()));
        place.moveTop(std::max(place.top(), available.top()));
    }
    setGeometry(place);
}

void HelpViewer::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace vorlent::toolkit
