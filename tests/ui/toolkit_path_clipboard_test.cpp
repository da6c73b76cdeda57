// A path on the clipboard names the very file: its file URL (text/uri-list) and its text, read
// back from the clipboard and resolved on a real folder, reach the file they were made from,
// for names with a space, a "\", a newline, a quote and bytes that are not valid UTF-8.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_tree.h"
#include "toolkit/path_clipboard.h"

namespace vorlent::toolkit {
namespace {

// The file's identity; nothing when it cannot be reached by that path.
std::optional<std::pair<dev_t, ino_t>> identityOf(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return std::nullopt;
    return std::make_pair(status.st_dev, status.st_ino);
}

// The path that the first URL of a text/uri-list names, its bytes percent-decoded.
std::string pathOfUriList(const QByteArray& list) {
    QByteArray uri = list.left(list.indexOf("\r\n"));
    if (!uri.startsWith("file://"))
        return {};
    return QByteArray::fromPercentEncoding(uri.mid(7)).toStdString();
}

// What a shell makes of the text as one word: bash's printf writes it back as bytes.
std::string readByShell(const QString& text) {
    QProcess shell;
    shell.start(QStringLiteral("bash"),
                {QStringLiteral("-c"), QStringLiteral("printf %s ") + text});
    if (!shell.waitForFinished(10000) || shell.exitCode() != 0)
        return "(the shell failed)";
    return shell.readAllStandardOutput().toStdString();
}

TEST(PathClipboard, BothFormsReadBackToTheSameFile) {
    testsupport::TempTree tree;
    struct Case {
        std::string name;
        std::string text;  // the clipboard's text, the folder's path put in front
        bool quoted;
    };
    const std::vector<Case> cases = {
        {"read me.txt", "read me.txt", false},
        {"a\\b", "a\\b", false},
        {"caf\xc3\xa9.txt", "caf\xc3\xa9.txt", false},
        {"line\nbreak", "line\\x0abreak", true},
        {"caf\xe9", "caf\\xe9", true},
        {"it's caf\xe9 \\ 1", "it\\'s caf\\xe9 \\\\ 1", true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.text);
        const std::string path = tree.root() + "/" + each.name;
        std::ofstream(path) << "x";
        const auto identity = identityOf(path);
        ASSERT_TRUE(identity.has_value());

        QGuiApplication::clipboard()->setMimeData(pathClipboardData(path).release());
        const QMimeData* pasted = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(pasted, nullptr);

        const std::string fromUri = pathOfUriList(pasted->data(QStringLiteral("text/uri-list")));
        EXPECT_EQ(fromUri, path);
        EXPECT_EQ(identityOf(fromUri), identity);

        const QString text = pasted->text();
        const std::string expected =
            each.quoted ? "$'" + tree.root() + "/" + each.text + "'" : path;
        EXPECT_EQ(text.toUtf8().toStdString(), expected);
        const std::string fromText = each.quoted ? readByShell(text) : text.toUtf8().toStdString();
        EXPECT_EQ(fromText, path);
        EXPECT_EQ(identityOf(fromText), identity);
    }
}

TEST(PathClipboard, OddBytesAreEscapedWholeCharactersKept) {
    // A hex digit after an escape stays a character of its own; overlong forms and lone
    // continuation bytes are odd bytes.
    EXPECT_EQ(shellQuoted("\xe9"
                          "a1"),
              "$'\\xe9a1'");
    EXPECT_EQ(shellQuoted("\xc0\xaf"), "$'\\xc0\\xaf'");
    EXPECT_EQ(shellQuoted("\x80x"), "$'\\x80x'");
    EXPECT_EQ(shellQuoted("\xe2\x82\xac\t"), "$'\xe2\x82\xac\\x09'");
    EXPECT_EQ(clipboardPathText("/mnt/\xe2\x82\xac"), "/mnt/\xe2\x82\xac");
    EXPECT_EQ(fileUriList("/mnt/a b/\xe9"), QByteArray("file:///mnt/a%20b/%E9\r\n"));
}

}  // namespace
}  // namespace vorlent::toolkit
