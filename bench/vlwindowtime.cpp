// Times the analysis in the window: from the click on Analyse until the command has returned,
// "Search Completed!" standing in status panel 0, and the window has handled what the command
// left pending (the copy into ObjectProps, the expanding of TreeView1 and laying out its rows
// are included). Then the same for the click on Add Properties. During each, it asks for a
// repaint every few milliseconds and reports the longest time the window went without one,
// with the status texts shown on either side of that gap.
//   vlwindowtime FILE        (QT_QPA_PLATFORM=offscreen runs it without a display)
// Prints one line:
//   ANALYSE_S analyse-gap GAP_S properties PROPERTIES_S properties-gap GAP_S
// then where each longest gap was.
//   vlwindowtime --reload FILE
// reads, analyses and adds the properties by hand, then saves FILE again as editors do (a new
// file renamed over it, one byte added at the end) and times from the rename until the window
// has read it again, run both commands again and put the view back. Best of three; prints
//   RELOAD_S quiet QUIET_S by-hand HAND_S
//   vlwindowtime --thumbnails COUNT
// writes a theme of COUNT image entries, each naming its own 32 x 32 bitmap, into a temporary
// folder, adds the properties, expands the right-hand tree and scrolls it one page every
// 16 ms to the end and back. Prints
//   GAP_S settle SETTLE_S
// the longest time the right-hand tree went without a repaint while scrolling, and the time
// after the scroll until every row on screen shows its thumbnail.
//   vlwindowtime --find NEEDLE [--right] [--wrap] FILE
// reads and analyses FILE (and adds the properties, for the right-hand tree), gives the left
// (right) tree the focus, presses Ctrl+F and types NEEDLE in one go. With --wrap the current
// node is first put just after the needle's first match and the needle is pasted (Ctrl+V), so
// that the find goes round the whole outline to it: typed letter by letter, its beginnings would
// find nodes on the way. From the first key, it times the first change of the current node, the
// current node first holding the whole needle ("Not found" when none does), and the end of the
// count; the repaint gaps of the tree are watched throughout, and apart from the first match on
// (while the rest is counted). Before the first key it lets the window finish what it does when
// idle (completing the tree's position index), as an author takes a moment before typing, and
// times that too, with its longest repaint gap. Prints
//   MATCH_S change CHANGE_S counted COUNTED_S gap GAP_S count-gap GAP_S idle IDLE_S
//   idle-gap GAP_S label "LABEL"

#include "RepaintGaps.h"
#include "Stopwatch.h"
#include "app/TForm1.h"
#include "app/ThemeReloader.h"
#include "app/controls/FindBar.h"
#include "app/controls/TreeFinder.h"
#include "app/controls/TwoPanelStatusBar.h"
#include "app/controls/tree/OutlineModel.h"
#include "app/controls/tree/THETreeView.h"
#include "core/outline/OutlineSearch.h"
#include "support/TestPictures.h"
#include "support/WindowControls.h"

#include <QApplication>
#include <QBasicTimer>
#include <QClipboard>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <QTreeView>

#include <algorithm>
#include <cstdio>

namespace {

// Clicks the button and returns the seconds until the window has handled what the command
// left pending.
double TimeClick(QPushButton &button, RepaintGaps &gaps)
{
    gaps.Start();
    const Stopwatch watch;
    button.click();
    QApplication::processEvents();
    const double seconds = watch.Seconds();
    gaps.Stop();
    return seconds;
}

// Reads, analyses and, when asked, adds the properties; false when a command did not complete.
bool ShowAnalysed(TForm1 &form, const QString &path, bool properties)
{
    form.SetThemeDir(QFileInfo(path).absolutePath());
    form.show();
    QApplication::processEvents();
    form.FileListBox1DblClick(path);
    QApplication::processEvents();
    ui::Analyse(form)->click();
    QApplication::processEvents();
    if (ui::StatusBar1(form)->PanelText(0) != QStringLiteral("Search Completed!"))
        return false;
    if (properties) {
        ui::AddProperties(form)->click();
        QApplication::processEvents();
    }
    return !ui::AddProperties(form)->isEnabled() || !properties;
}

// Puts the current node just after the needle's first match, so that finding it goes round.
void StartAfterFirstMatch(THETreeView &tree, const vl::FoldedNeedle &needle)
{
    const vl::OutlineTree &outline = tree.Tree();
    vl::OutlineNode *node = outline.FirstNode();
    while (node != nullptr && !needle.FoundIn(node->Text()))
        node = outline.NextNode(node);
    if (node == nullptr)
        return;
    vl::OutlineNode *after = outline.NextNode(node);
    const QModelIndex index = tree.Model().IndexOf(after ? after : outline.FirstNode());
    tree.selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

} // namespace

int Usage()
{
    std::fputs("usage: vlwindowtime [--reload] FILE | --find NEEDLE [--right] [--wrap] FILE"
               " | --thumbnails COUNT\n",
               stderr);
    return 2;
}

// The --find mode.
int TimeFind(const QString &typed, bool right, bool wrap, const QString &path)
{
    TForm1 form;
    if (!ShowAnalysed(form, path, right)) {
        std::fprintf(stderr, "vlwindowtime: the commands did not complete on %s\n",
                     qPrintable(path));
        return 1;
    }
    THETreeView &tree = right ? *ui::ObjectProps(form) : *ui::TreeView1(form);
    TreeFinder &finder = *tree.findChild<TreeFinder *>();
    const vl::FoldedNeedle needle(typed);
    RepaintGaps idleGaps(*tree.viewport());
    idleGaps.Start();
    const Stopwatch idleWatch;
    while (finder.Indexing() && idleWatch.Seconds() < 600)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const double idle = idleWatch.Seconds();
    idleGaps.Stop();
    tree.setFocus();
    if (wrap)
        StartAfterFirstMatch(tree, needle);
    QTest::keyClick(&tree, Qt::Key_F, Qt::ControlModifier);
    QApplication::processEvents();

    const Stopwatch watch;
    double change = -1;
    double match = -1;
    // The gaps once the first match shows (or "Not found"): while the rest is counted.
    RepaintGaps countGaps(*tree.viewport());
    const auto shown = [&] {
        match = watch.Seconds();
        countGaps.Start();
    };
    QObject::connect(tree.selectionModel(), &QItemSelectionModel::currentChanged,
                     [&](const QModelIndex &current) {
                         if (change < 0)
                             change = watch.Seconds();
                         const vl::OutlineNode *node = tree.Model().NodeOf(current);
                         if (match < 0 && node != nullptr && needle.FoundIn(node->Text()))
                             shown();
                     });
    QObject::connect(&finder, &TreeFinder::LabelChanged, [&](const QString &label) {
        if (match < 0 && label == QStringLiteral("Not found"))
            shown();
    });
    RepaintGaps gaps(*tree.viewport());
    gaps.Start();
    if (wrap) {
        QApplication::clipboard()->setText(typed);
        QTest::keyClick(finder.Bar().Field(), Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClicks(finder.Bar().Field(), typed);
    }
    while (finder.Working() && watch.Seconds() < 600)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const double counted = watch.Seconds();
    QApplication::processEvents();
    gaps.Stop();
    if (match >= 0)
        countGaps.Stop();
    std::printf("%.6f change %.6f counted %.6f gap %.6f count-gap %.6f idle %.6f idle-gap %.6f "
                "label \"%s\"\n",
                match, change, counted, gaps.LongestSeconds(), countGaps.LongestSeconds(), idle,
                idleGaps.LongestSeconds(), qPrintable(finder.Label()));
    return 0;
}

// The --thumbnails mode.
int TimeThumbnails(int count)
{
    QTemporaryDir dir;
    if (!dir.isValid() || count <= 0)
        return 1;
    QByteArray theme = "OBJECT\r\nOBJID Pictures\r\nPARENTID 0\r\n";
    const QByteArray picture = EncodedPicture({32, 32});
    for (int at = 0; at < count; ++at) {
        const QByteArray name = "p" + QByteArray::number(at) + ".bmp";
        QFile file(dir.filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(picture) != picture.size())
            return 1;
        theme += "IMAGEFILE " + name + "\r\n";
    }
    theme += "!OBJECT\r\n";
    const QString path = dir.filePath("Pictures.INI");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(theme) != theme.size())
        return 1;
    file.close();

    TForm1 form;
    if (!ShowAnalysed(form, path, true))
        return 1;
    QTreeView &tree = *ui::ObjectProps(form);
    tree.expandAll();
    QApplication::processEvents();

    RepaintGaps gaps(*tree.viewport());
    gaps.Start();
    QScrollBar &bar = *tree.verticalScrollBar();
    bool down = true;
    bool done = false;
    QTimer pager;
    QObject::connect(&pager, &QTimer::timeout, [&] {
        if (down && bar.value() == bar.maximum())
            down = false;
        else if (!down && bar.value() == bar.minimum())
            done = true;
        bar.triggerAction(down ? QAbstractSlider::SliderPageStepAdd
                               : QAbstractSlider::SliderPageStepSub);
    });
    pager.start(16);
    while (!done)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 16);
    pager.stop();
    gaps.Stop();
    const double gap = gaps.LongestSeconds();

    // Until every row on screen shows a picture, not the blank stand-in.
    const auto allShown = [&tree] {
        const int height = tree.viewport()->height();
        for (QModelIndex index = tree.indexAt(QPoint(1, 1));
             index.isValid() && tree.visualRect(index).top() < height;
             index = tree.indexBelow(index)) {
            if (index.parent().isValid() && index.parent().parent().isValid()) {
                const QImage image = index.data(Qt::DecorationRole).value<QPixmap>().toImage();
                if (image.isNull() ||
                    image.pixelColor(image.width() / 2, image.height() / 2).alpha() == 0)
                    return false;
            }
        }
        return true;
    };
    const Stopwatch settle;
    while (!allShown() && settle.Seconds() < 60)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 16);
    std::printf("%.6f settle %.6f\n", gap, settle.Seconds());
    return 0;
}

// The --reload mode; FILE is rewritten (with a blank line more each time).
int TimeReload(const QString &path)
{
    TForm1 form;
    form.SetThemeDir(QFileInfo(path).absolutePath());
    form.show();
    QApplication::processEvents();
    const Stopwatch byHandWatch;
    form.FileListBox1DblClick(path);
    QApplication::processEvents();
    ui::Analyse(form)->click();
    QApplication::processEvents();
    ui::AddProperties(form)->click();
    QApplication::processEvents();
    const double byHand = byHandWatch.Seconds();
    if (ui::AddProperties(form)->isEnabled()) {
        std::fprintf(stderr, "vlwindowtime: Add Properties did not complete\n");
        return 1;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "vlwindowtime: cannot read %s\n", qPrintable(path));
        return 1;
    }
    QByteArray bytes = file.readAll();
    file.close();
    bool reloaded = false;
    QObject::connect(&form.Reloader(), &ThemeReloader::Reloaded, [&] { reloaded = true; });
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        bytes += "\r\n";
        QFile fresh(path + ".new");
        if (!fresh.open(QIODevice::WriteOnly) || fresh.write(bytes) != bytes.size())
            return 1;
        fresh.close();
        reloaded = false;
        const Stopwatch watch;
        if (std::rename(QFile::encodeName(path + ".new").constData(),
                        QFile::encodeName(path).constData()) != 0)
            return 1;
        while (!reloaded)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QApplication::processEvents();
        best = std::min(best, watch.Seconds());
    }
    std::printf("%.6f quiet %.6f by-hand %.6f\n", best, ThemeFileWatch::kQuietMs / 1000.0, byHand);
    return 0;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--reload")
        return TimeReload(QFile::decodeName(argv[2]));
    if (argc >= 4 && QByteArray(argv[1]) == "--find") {
        const QStringList options = QCoreApplication::arguments().mid(3, argc - 4);
        for (const QString &option : options) {
            if (option != "--right" && option != "--wrap")
                return Usage();
        }
        return TimeFind(QString::fromLocal8Bit(argv[2]), options.contains("--right"),
                        options.contains("--wrap"), QFile::decodeName(argv[argc - 1]));
    }
    if (argc == 3 && QByteArray(argv[1]) == "--thumbnails")
        return TimeThumbnails(QByteArray(argv[2]).toInt());
    if (argc != 2)
        return Usage();
    const QString path = QFile::decodeName(argv[1]);
    TForm1 form;
    form.SetThemeDir(QFileInfo(path).absolutePath());
    form.show();
    QApplication::processEvents();
    form.FileListBox1DblClick(path);
    QApplication::processEvents();
    if (!ui::Analyse(form)->isEnabled()) {
        std::fprintf(stderr, "vlwindowtime: cannot read %s\n", argv[1]);
        return 1;
    }
    const TwoPanelStatusBar &statusBar = *ui::StatusBar1(form);
    RepaintGaps gaps(*statusBar.Panel(0), [&statusBar] {
        return QStringLiteral("\"%1\" / \"%2\"")
            .arg(statusBar.PanelText(0), statusBar.PanelText(1).left(60));
    });
    const double analyse = TimeClick(*ui::Analyse(form), gaps);
    if (ui::StatusBar1(form)->PanelText(0) != QStringLiteral("Search Completed!")) {
        std::fprintf(stderr, "vlwindowtime: the analysis did not complete\n");
        return 1;
    }
    const double analyseGap = gaps.LongestSeconds();
    const QString analyseGapAt = gaps.Before() + " to " + gaps.After();
    const double properties = TimeClick(*ui::AddProperties(form), gaps);
    if (ui::AddProperties(form)->isEnabled()) {
        std::fprintf(stderr, "vlwindowtime: Add Properties did not complete\n");
        return 1;
    }
    std::printf("%.6f analyse-gap %.6f properties %.6f properties-gap %.6f\n", analyse, analyseGap,
                properties, gaps.LongestSeconds());
    std::printf("longest gap in Analyse: %s\n", qPrintable(analyseGapAt));
    std::printf("longest gap in Add Properties: %s to %s\n", qPrintable(gaps.Before()),
                qPrintable(gaps.After()));
    return 0;
}
