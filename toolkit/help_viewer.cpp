#include "toolkit/help_viewer.h"

#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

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
    useResources();
    setWindowIcon(programIcon());
    resize(600, 520);
    browser_->setOpenLinks(true);
    browser_->setOpenExternalLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
}

bool HelpViewer::showContents(const QString& helpFileName) {
    const QString path = localPathOf(document_);
    if (!namesOwnHelpFile(helpFileName) || !QFile::exists(path)) {
        boxes_.showPlainMessage(QStringLiteral("The help file ") + helpFileName +
                                QStringLiteral(" cannot be found."));
        return false;
    }
    const QUrl url =
        document_.startsWith(QStringLiteral("qrc:")) || document_.startsWith(QStringLiteral(":"))
            ? QUrl(QStringLiteral("qrc") + path)
            : QUrl::fromLocalFile(path);
    browser_->setSource(url);
    browser_->verticalScrollBar()->setValue(0);
    show();
    raise();
    activateWindow();
    return true;
}

}  // namespace vorlent::toolkit
