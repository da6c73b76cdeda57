// The help viewer with the product's help document, and the product's pictures.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QSet>
#include <QTextBrowser>
#include <QTextDocument>
#include <vector>

#include "tests/support/toolkit/recording_message_boxes.h"
#include "toolkit/help_viewer.h"
#include "toolkit/pictures.h"

namespace vorlent::toolkit {
namespace {

// Checks the help viewer against the help document in the resources, and the pictures that are
// looked up by name, frame number or drive kind. helpSource calls useResources before it opens the
// document and returns the raw HTML, so link and anchor names can be compared in the markup
// itself, while the viewer tests read the rendered text. Viewers are given a
// RecordingMessageBoxes, so a failure to show help becomes an entry to inspect instead of a modal
// box that would hold up the run. Pictures are compared by their pixels, after imageOf has brought
// them to one format.
QString helpSource() {
    useResources();
    QFile file(QStringLiteral(":/help/vorlent.html"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

TEST(HelpViewer, ShowsTheContentsPageForTheProductsHelpFile) {
    // The names differ in letter case and one has a directory in front, yet each must lead to the
    // same page, so the match may depend on neither.
    for (const char* name : {"VORLENT.HLP", "vorlent.hlp", "/opt/vorlent/Vorlent.Hlp"}) {
        RecordingMessageBoxes boxes;
        HelpViewer viewer(boxes);
        EXPECT_TRUE(viewer.showContents(QString::fromUtf8(name))) << name;
        EXPECT_TRUE(viewer.isVisible());
        EXPECT_TRUE(viewer.isWindow());
        EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Vorlent Help"));
        const QString text = viewer.browser().toPlainText();
        EXPECT_TRUE(text.startsWith(QStringLiteral("Vorlent Help"))) << name;
        EXPECT_TRUE(text.contains(QStringLiteral("Contents")));
        EXPECT_TRUE(boxes.boxes().empty());
    }
}

TEST(HelpViewer, AMissingHelpFileGivesAClearMessage) {
    struct Case {
        const char* document;
        const char* name;
        const char* message;
    };
    // The first case pairs a good document with an unknown name, the other two a known name with a
    // document that cannot be loaded. The message quotes the name as the caller wrote it, so
    // vorlent.hlp stays in lower case, and the document's own path does not appear.
    const Case cases[] = {
        {HelpViewer::kBuiltInDocument, "OTHER.HLP", "The help file OTHER.HLP cannot be found."},
        {"/nonexistent/vorlent.html", "VORLENT.HLP", "The help file VORLENT.HLP cannot be found."},
        {"qrc:/help/missing.html", "vorlent.hlp", "The help file vorlent.hlp cannot be found."},
    };
    for (const Case& each : cases) {
        RecordingMessageBoxes boxes;
        HelpViewer viewer(boxes, nullptr, QString::fromUtf8(each.document));
        EXPECT_FALSE(viewer.showContents(QString::fromUtf8(each.name)));
        EXPECT_FALSE(viewer.isVisible());
        // Stops the test here when no box was recorded, since the next lines read entry 0.
        ASSERT_EQ(boxes.boxes().size(), 1u) << each.document;
        EXPECT_EQ(boxes.boxes()[0].kind, RecordingMessageBoxes::Kind::Plain);
        EXPECT_EQ(boxes.boxes()[0].text, QString::fromUtf8(each.message));
    }
}

TEST(HelpViewer, TheHelpDocumentCoversEveryWindowAndItsLinksResolve) {
    const QString source = helpSource();
    QTextDocument document;
    document.setHtml(source);
    const QString text = document.toPlainText();
    for (const char* topic :
         {"start dialog", "Begin", "Cancel", "main window", "Folders", "Files of selected folder",
          "Top 20", "Duplicates", "Folder slack", "File slack",
          "Slack is allocated but un-used drive space.", "F5", "Close", "Duplicate Files",
          "Same name, any extension.", "Delete", "Save information", "report"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(topic))) << topic;
    }

    // The patterns run on the HTML source because plain text no longer holds the attributes. Link
    // and anchor names have to be lower-case letters and digits in double quotes to be matched.
    const QRegularExpression link(QStringLiteral("href=\"#([a-z0-9]+)\""));
    const QRegularExpression anchor(QStringLiteral("name=\"([a-z0-9]+)\""));
    QSet<QString> anchors;
    for (const auto& match : anchor.globalMatch(source)) {
        anchors.insert(match.captured(1));
    }
    int links = 0;
    for (const auto& match : link.globalMatch(source)) {
        ++links;
        EXPECT_TRUE(anchors.contains(match.captured(1))) << match.captured(1).toStdString();
    }
    // Without a lower limit, a document in which no link matched would pass the loop above with
    // nothing checked.
    EXPECT_GE(links, 10);
}

// QImage's comparison also looks at the pixel format, so both sides are converted to the same one;
// otherwise equal pictures could count as different.
QImage imageOf(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(Pictures, EveryNamedPictureIsThereWithItsSize) {
    struct Case {
        const char* name;
        int size;
    };
    const Case cases[] = {
        {"MAINICON", 32},    {"GLASSA", 32},         {"GLASSB", 32},       {"GLASSC", 32},
        {"GLASSD", 32},      {"FOLDERCLOSED", 16},   {"FOLDEROPEN", 16},   {"FOLDERNOTREADY", 16},
        {"DRIVEFIXED", 16},  {"DRIVEREMOVABLE", 16}, {"DRIVENETWORK", 16}, {"DRIVEOPTICAL", 16},
        {"DRIVEMEMORY", 16},
    };
    for (const Case& each : cases) {
        const QPixmap picture = pictureByName(QString::fromUtf8(each.name));
        ASSERT_FALSE(picture.isNull()) << each.name;
        EXPECT_EQ(picture.deviceIndependentSize(), QSizeF(each.size, each.size)) << each.name;
        // Drawn at a screen's ratio: as many pixels more, the same size on the screen.
        for (const qreal ratio : {1.0, 1.5, 2.0, 3.0}) {
            const QPixmap scaled = pictureByName(QString::fromUtf8(each.name), ratio);
            EXPECT_EQ(scaled.deviceIndependentSize(), QSizeF(each.size, each.size)) << each.name;
            EXPECT_EQ(scaled.devicePixelRatio(), ratio) << each.name;
            EXPECT_EQ(scaled.size(), QSize(each.size, each.size) * ratio) << each.name;
        }
    }
    EXPECT_TRUE(pictureByName(QStringLiteral("GLASSE")).isNull());
    EXPECT_TRUE(pictureByName(QStringLiteral("MAINICON16")).isNull());  // not a resource name
}

TEST(Pictures, TheAnimationHasFourDifferentFramesNamedGlassAToD) {
    for (int n = 1; n <= 4; ++n) {
        const QPixmap frame = animationPicture(n);
        ASSERT_FALSE(frame.isNull()) << n;
        // Frame numbers start at 1 and QChar(65) is A, so 64 + n gives A for 1 and D for 4.
        EXPECT_EQ(imageOf(frame), imageOf(pictureByName(QStringLiteral("GLASS") + QChar(64 + n))));
        // Comparing with the earlier frames alone covers each pair once: none for frame 1, three
        // for frame 4, six in total.
        for (int other = 1; other < n; ++other) {
            EXPECT_NE(imageOf(frame), imageOf(animationPicture(other))) << n << " " << other;
        }
    }
    // Numbers just outside 1 to 4 give a null pixmap; they do not wrap round to another frame.
    EXPECT_TRUE(animationPicture(0).isNull());
    EXPECT_TRUE(animationPicture(5).isNull());
}

TEST(Pictures, TreeDriveAndProgramIconsAreDrawn) {
    const std::array<QIcon, 3> tree = treePictures();
    for (std::size_t i = 0; i < tree.size(); ++i) {
        ASSERT_FALSE(tree[i].isNull()) << i;
        // The three icons are compared pairwise at 16 pixels, so two tree states cannot share one
        // image.
        for (std::size_t other = 0; other < i; ++other) {
            EXPECT_NE(imageOf(tree[i].pixmap(16)), imageOf(tree[other].pixmap(16)));
        }
    }
    for (const DriveKind kind : {DriveKind::Fixed, DriveKind::Removable, DriveKind::Network,
                                 DriveKind::Optical, DriveKind::Memory}) {
        EXPECT_FALSE(driveIcon(kind).isNull());
    }
    const QList<QSize> sizes = programIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    EXPECT_TRUE(sizes.contains(QSize(48, 48)));
}

// At a pixel ratio of 2 every icon gives the picture drawn on twice the pixels, not the small
// one scaled up, which looks soft.
TEST(Pictures, IconsHoldThePictureDrawnForARatioOfTwo) {
    const std::array<QIcon, 3> tree = treePictures();
    struct Case {
        const char* name;
        QIcon icon;
        int size;
    };
    const std::vector<Case> cases = {
        {"FOLDERCLOSED", tree[0], 16},
        {"FOLDEROPEN", tree[1], 16},
        {"FOLDERNOTREADY", tree[2], 16},
        {"DRIVEFIXED", driveIcon(DriveKind::Fixed), 16},
        {"DRIVEREMOVABLE", driveIcon(DriveKind::Removable), 16},
        {"DRIVENETWORK", driveIcon(DriveKind::Network), 16},
        {"DRIVEOPTICAL", driveIcon(DriveKind::Optical), 16},
        {"DRIVEMEMORY", driveIcon(DriveKind::Memory), 16},
        {"MAINICON", programIcon(), 32},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const QPixmap shown = each.icon.pixmap(QSize(each.size, each.size), 2.0);
        EXPECT_EQ(shown.devicePixelRatio(), 2.0);
        EXPECT_EQ(shown.size(), QSize(each.size, each.size) * 2);
        const QPixmap drawn = pictureByName(QString::fromUtf8(each.name), 2.0);
        EXPECT_EQ(imageOf(shown), imageOf(drawn));
        // Not the plain picture scaled up.
        const QImage upscaled =
            imageOf(pictureByName(QString::fromUtf8(each.name), 1.0))
                .scaled(drawn.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_NE(imageOf(drawn), upscaled);
    }
}

}  // namespace
}  // namespace vorlent::toolkit
