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

#include "Stopwatch.h"
#include "app/TForm1.h"
#include "app/ThemeReloader.h"
#include "app/controls/TwoPanelStatusBar.h"
#include "support/TestPictures.h"
#include "support/WindowControls.h"

#include <QApplication>
#include <QBasicTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTimerEvent>
#include <QTreeView>

#include <algorithm>
#include <cstdio>

namespace {

// Watches the window's repaints while a command runs: a timer marks status panel 0 for
// repainting every few milliseconds, so each turn of the event loop that can repaint does.
class RepaintGaps : public QObject
{
public:
    static constexpr int kAskEveryMs = 5;

    explicit RepaintGaps(TwoPanelStatusBar &statusBar) : statusBar_(statusBar)
    {
        statusBar_.Panel(0)->installEventFilter(this);
    }

    void Start()
    {
        watch_ = Stopwatch();
        lastPaint_ = 0;
        longest_ = 0;
        lastTexts_ = before_ = after_ = Texts();
        timer_.start(kAskEveryMs, this);
    }

    // Ends the stretch: the time since the last repaint counts as a gap too.
    void Stop()
    {
        timer_.stop();
        NoteRepaint();
    }

    double LongestSeconds() const { return longest_; }
    // The status texts shown when the longest gap began and when it ended.
    const QString &Before() const { return before_; }
    const QString &After() const { return after_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && timer_.isActive())
            NoteRepaint();
        return QObject::eventFilter(watched, event);
    }

    void timerEvent(QTimerEvent *event) override
    {
        if (event->timerId() == timer_.timerId())
            statusBar_.Panel(0)->update();
    }

private:
    QString Texts() const
    {
        return QStringLiteral("\"%1\" / \"%2\"")
            .arg(statusBar_.PanelText(0), statusBar_.PanelText(1).left(60));
    }

    void NoteRepaint()
    {
        const double now = watch_.Seconds();
        const QString texts = Texts();
        if (now - lastPaint_ > longest_) {
            longest_ = now - lastPaint_;
            before_ = lastTexts_;
            after_ = texts;
        }
        lastPaint_ = now;
        lastTexts_ = texts;
    }

    TwoPanelStatusBar &statusBar_;
    QBasicTimer timer_;
    Stopwatch watch_;
    double lastPaint_ = 0;
    double longest_ = 0;
    QString lastTexts_, before_, after_;
};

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

// The longest time a widget went without a repaint, asking for one every few milliseconds.
class WidgetRepaintGaps : public QObject
{
public:
    explicit WidgetRepaintGaps(QWidget &widget) : widget_(widget)
    {
        widget_.installEventFilter(this);
        timer_.start(RepaintGaps::kAskEveryMs, this);
    }
    double LongestSeconds() const { return longest_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            const double now = watch_.Seconds();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        }
        return QObject::eventFilter(watched, event);
    }
    void timerEvent(QTimerEvent *event) override
    {
        if (event->timerId() == timer_.timerId())
            widget_.update();
    }

private:
    QWidget &widget_;
    QBasicTimer timer_;
    Stopwatch watch_;
    double last_ = 0;
    double longest_ = 0;
};

} // namespace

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
    form.SetThemeDir(dir.path());
    form.show();
    QApplication::processEvents();
    form.FileListBox1DblClick(path);
    QApplication::processEvents();
    ui::Analyse(form)->click();
    QApplication::processEvents();
    ui::AddProperties(form)->click();
    QApplication::processEvents();
    QTreeView &tree = *ui::ObjectProps(form);
    tree.expandAll();
    QApplication::processEvents();

    WidgetRepaintGaps gaps(*tree.viewport());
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
    if (argc == 3 && QByteArray(argv[1]) == "--thumbnails")
        return TimeThumbnails(QByteArray(argv[2]).toInt());
    if (argc != 2) {
        std::fputs("usage: vlwindowtime [--reload] FILE | --thumbnails COUNT\n", stderr);
        return 2;
    }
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
    RepaintGaps gaps(*ui::StatusBar1(form));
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
