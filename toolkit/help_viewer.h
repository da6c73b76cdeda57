#pragma once
// The product's help viewer: a small window that shows the product's own help document.

#include <QString>
#include <QWidget>

class QTextBrowser;

namespace vorlent::toolkit {

class MessageBoxes;

class HelpViewer : public QWidget {
    Q_OBJECT

public:
    // The help document compiled into the program.
    static constexpr char kBuiltInDocument[] = "qrc:/help/vorlent.html";

    // A top-level, non-modal window titled "Vorlent Help"; Escape closes it. The document is what
    // the help file "VORLENT.HLP" names; tests may point it elsewhere.
    explicit HelpViewer(MessageBoxes& boxes, QWidget* parent = nullptr,
                        QString document = kBuiltInDocument);

    // Shows the contents page of the named help file: "VORLENT.HLP" in any letter case, with
    // or without a folder. For any other name, or when the document cannot be read, shows
    // "The help file NAME cannot be found." and returns false. A viewer that is not yet shown
    // opens centred on the window that asks (when given), within that window's screen.
    bool showContents(const QString& helpFileName, const QWidget* askingWindow = nullptr);

    QTextBrowser& browser() { return *browser_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void centreOn(const QWidget& askingWindow);

    MessageBoxes& boxes_;
    QString document_;
    QTextBrowser* browser_;  // child of this window
};

}  // namespace vorlent::toolkit
