// Measures the folder map on a scanned directory, on Qt's offscreen platform unless another is
// set: the walk of the directory as a scan does it, then the map window laid out and painted
// on the top folder in both views, re-centred on its largest folder and back, and hovered
// over at every few pixels. Prints "key: value" lines.
//
//   map_bench [DIRECTORY] [--pictures FOLDER] [--dark]
//
// DIRECTORY defaults to /tmp/vorlent-bench/tree1m (bench/make_tree's tree). With --pictures,
// the window is grabbed in each view as FOLDER/root_rings.png, FOLDER/root_treemap.png and the
// same for the wide folder; --dark paints them on a dark palette.
// A last round opens the map on a folder of 100,000 subfolders made in memory.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/fs/drive_table.h"
#include "engine/fs/linux_file_system.h"
#include "engine/scan_model.h"
#include "engine/walk/folder_walk.h"
#include "engine/walk/scan_drive.h"
#include "map/folder_map.h"
#include "toolkit/folder_tree_model.h"
#include "toolkit/message_boxes.h"

namespace {

using namespace vorlent;
using Steady = std::chrono::steady_clock;

constexpr char kLetter = 'x';
constexpr int kRounds = 5;
// The pointer's step across the map while hovering, in pixels.
constexpr int kHoverStep = 6;

double millisecondsSince(Steady::time_point start) {
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

void print(const char* key, double value) {
    std::printf("%s: %.2f\n", key, value);
}

void printCount(const char* key, std::size_t value) {
    std::printf("%s: %zu\n", key, value);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The walk of the directory as the scan thread does it on one thread, its children ordered.
bool scan(ScanModel& model, const std::string& directory) {
    DriveTable drives;
    Drive drive;
    drive.letter = kLetter;
    drive.mountPoint = directory;
    drives.add(drive);
    LinuxFileSystem fileSystem;
    const ScanDrive scanDrive = resolveScanDrive(kLetter, drives);
    model.root = newRootNode("X:\\", true);
    emptyTopFiles(model.topFiles);
    // The sequential walk: the map reads the tree, whichever walk made it.
    FolderWalk(model, fileSystem).WalkFolder(scanDrive, *model.root);
    orderChildren(*model.root);
    model.duplicates.release();
    return !model.root->children.empty();
}

// The map on that folder in that view: the layout and the window's paint, done at once.
double openAndPaint(TFolderMap& window, const FolderNode* folder, map::MapView view) {
    const auto start = Steady::now();
    view == map::MapView::Rings ? window.RingsbuttonClick() : window.TreemapbuttonClick();
    window.centreOn(folder);
    window.repaint();
    return millisecondsSince(start);
}

struct Hovering {
    double longestMs = 0;
    std::size_t moves = 0;
};

// The pointer moves over the whole map, row by row; each move is taken up and painted at once.
Hovering hoverOver(TFolderMap& window) {
    Hovering result;
    QWidget& canvas = *window.Canvas;
    for (int y = 0; y < canvas.height(); y += kHoverStep) {
        for (int x = 0; x < canvas.width(); x += kHoverStep) {
            const QPointF point(x, y);
            const auto start = Steady::now();
            QMouseEvent move(QEvent::MouseMove, point, canvas.mapToGlobal(point), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&canvas, &move);
            canvas.repaint();
            result.longestMs = std::max(result.longestMs, millisecondsSince(start));
            ++result.moves;
        }
    }
    return result;
}

const FolderNode* largestChild(const FolderNode& folder) {
    const FolderNode* largest = nullptr;
    for (const auto& child : folder.children) {
        if (!largest || child->record.total() > largest->record.total())
            largest = child.get();
    }
    return largest;
}

void measureViews(TFolderMap& window, const FolderNode& top, const char* name,
                  const QString& pictures) {
    for (const map::MapView view : {map::MapView::Rings, map::MapView::Treemap}) {
        const std::string prefix =
            std::string(name) + (view == map::MapView::Rings ? "_rings" : "_treemap");
        std::vector<double> open;
        for (int round = 0; round < kRounds; ++round) {
            window.centreOn(nullptr);
            open.push_back(openAndPaint(window, &top, view));
        }
        print((prefix + "_open_ms_median").c_str(), median(open));
        print((prefix + "_open_ms_max").c_str(), *std::max_element(open.begin(), open.end()));
        printCount((prefix + "_pieces").c_str(), window.Canvas->scene()->itemCount());
        printCount((prefix + "_layout_bytes").c_str(), window.Canvas->scene()->layoutBytes());

        if (const FolderNode* largest = largestChild(top)) {
            std::vector<double> recentre;
            for (int round = 0; round < kRounds; ++round) {
                recentre.push_back(openAndPaint(window, largest, view));
                recentre.push_back(openAndPaint(window, &top, view));
            }
            print((prefix + "_recentre_ms_max").c_str(),
                  *std::max_element(recentre.begin(), recentre.end()));
        }
        const Hovering hovering = hoverOver(window);
        printCount((prefix + "_hover_moves").c_str(), hovering.moves);
        print((prefix + "_hover_longest_ms").c_str(), hovering.longestMs);
        if (!pictures.isEmpty()) {
            QApplication::processEvents();
            window.grab().save(QDir(pictures).filePath(QString::fromStdString(prefix) + ".png"));
        }
    }
}

}  // namespace

int main(int argumentCount, char** arguments) {
    std::setlocale(LC_ALL, "");
    std::string directory = "/tmp/vorlent-bench/tree1m";
    QString pictures;
    bool dark = false;
    for (int index = 1; index < argumentCount; ++index) {
        const std::string argument = arguments[index];
        if (argument == "--pictures" && index + 1 < argumentCount) {
            pictures = QString::fromLocal8Bit(arguments[++index]);
        } else if (argument == "--dark") {
            dark = true;
        } else {
            directory = argument;
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argumentCount, arguments);
    if (dark) {
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(45, 45, 48));
        palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
        palette.setColor(QPalette::Base, QColor(30, 30, 32));
        palette.setColor(QPalette::Text, QColor(230, 230, 230));
        palette.setColor(QPalette::Button, QColor(60, 60, 64));
        palette.setColor(QPalette::ButtonText, QColor(230, 230, 230));
        QApplication::setPalette(palette);
    }

    std::error_code error;
    const std::filesystem::path folder = std::filesystem::canonical(directory, error);
    ScanModel model;
    const auto walkStart = Steady::now();
    if (error || !scan(model, folder.string())) {
        std::fprintf(stderr, "map_bench: %s cannot be scanned\n", directory.c_str());
        return 2;
    }
    print("walk_ms", millisecondsSince(walkStart));
    printCount("folders", static_cast<std::size_t>(model.totals.TotalFolders.get()));

    toolkit::FolderTreeModel tree(model.root);
    const ValueFormat format;
    toolkit::QtMessageBoxes boxes;
    TFolderMap window(tree, format, boxes);
    window.resize(900, 800);
    window.show();
    QApplication::processEvents();
    measureViews(window, *model.root, "root", pictures);

    // A folder of 100,000 subfolders, made in memory.
    auto wide = newRootNode("W:\\", true);
    std::int64_t total = 0;
    for (int index = 0; index < 100000; ++index) {
        auto child = std::make_unique<FolderNode>();
        child->record.FolderName = "sub" + std::to_string(index);
        child->record.FileBytes.set(1000 + (index * 7919) % 100000);
        total += child->record.FileBytes.get();
        wide->addChild(std::move(child));
    }
    wide->record.SubFileBytes.set(total);
    measureViews(window, *wide, "wide", pictures);
    window.centreOn(nullptr);
    return 0;
}
