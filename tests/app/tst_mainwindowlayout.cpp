/*
 * Checks that the panel layout of the main window is stored, read back and applied exactly. Stored
 * child metrics go from the window description text into a value list, through a layout panel and
 * back out, and must return unchanged as text and as bytes. The geometry dump is then run for
 * several sizes and its text compared with fixed rectangles, and a real window is resized to
 * confirm that live controls land on the same numbers. The last test forces a layout failure and
 * counts the message boxes it raises.
 */
#include "app/TForm1.h"
#include "app/WindowDescription.h"
#include "app/cli/GeometryDump.h"
#include "layout/LayoutErrors.h"
#include "layout/TLayoutPanel.h"
#include "layout/TypedValueList.h"
#include "layout/ValueListBytes.h"
#include "layout/ValueListText.h"
#include "support/MessageBoxCloser.h"
#include "support/WindowControls.h"

#include "app/controls/FilterComboBox.h"
#include "app/controls/tree/THETreeView.h"

#include <QPushButton>
#include <QTest>
#include <QTextStream>

using namespace vl::layout;

class TestMainWindowLayout : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot once for each row that the slot of the same name plus _data adds, so the
    // two names must stay in step.
    void storedValues_writtenBackAlike_data();
    void storedValues_writtenBackAlike();
    void storedValue_foundByWholeName_data();
    void storedValue_foundByWholeName();
    void dumpGeometry_designSize();
    void dumpGeometry_otherSizes_data();
    void dumpGeometry_otherSizes();
    void dumpGeometry_badSize_data();
    void dumpGeometry_badSize();
    void windowResize_movesColumnsAndButtons();
    void failedLayout_oneBoxPerDistinctFailure();
};

namespace {

struct Dump
{
    int status = 0;
    QString out;
    QString err;
};

// Both streams write straight into the strings of the returned Dump, so a test can check the
// status, normal output and error text of one run together.
Dump RunDump(const QString &size)
{
    Dump dump;
    QTextStream out(&dump.out);
    QTextStream err(&dump.err);
    dump.status = DumpGeometry(size, out, err);
    return dump;
}

// Expects five space-separated fields per line: "LayoutPanel2 0 0 199 461" becomes QRect(0, 0,
// 199, 461) under the key LayoutPanel2. A line with fewer fields would index past the list, so
// callers check the dump status first.
QMap<QString, QRect> Bounds(const QString &dumpText)
{
    QMap<QString, QRect> bounds;
    for (const QString &line : dumpText.split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(' ');
        bounds[f[0]] = QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt());
    }
    return bounds;
}

// A panel holding one child per stored entry, named as the entry.
struct BoundPanel
{
    TLayoutPanel panel;

    // The order matters: the child names come from the metrics, so reading comes first, and the
    // children must exist before ResolveControls runs. The panel is parent to the children and
    // deletes them with itself.
    explicit BoundPanel(const TValueList &items)
    {
        TValueReader reader(items);
        panel.ReadChildMetrics(reader);
        for (int i = 0; i < panel.MetricsCount(); ++i)
            (new QWidget(&panel))->setObjectName(QString(panel.MetricsAt(i)->Name));
        panel.ResolveControls();
    }

    TValueList Written()
    {
        TValueWriter writer;
        panel.WriteChildMetrics(writer);
        return writer.Items();
    }
};

} // namespace

void TestMainWindowLayout::storedValues_writtenBackAlike_data()
{
    QTest::addColumn<QString>("panelName");
    QTest::addColumn<int>("entries");
    QTest::newRow("LayoutPanel1") << "LayoutPanel1" << 4;
    QTest::newRow("LayoutPanel2") << "LayoutPanel2" << 12;
    QTest::newRow("LayoutPanel3") << "LayoutPanel3" << 3;
}

void TestMainWindowLayout::storedValues_writtenBackAlike()
{
    QFETCH(QString, panelName);
    QFETCH(int, entries);
    const QByteArray text = StoredChildMetricsText(WindowDescriptionText(), panelName);
    const TValueList stored = DecodeValueListText(text);
    // The count is exact, so a dropped or extra value fails before any panel is built: 4 entries
    // need 2 + 2 + 4 * 29 = 120 values, 12 need 352 and 3 need 91.
    QCOMPARE(int(stored.size()), 2 + 2 + entries * 29);

    BoundPanel fromText(stored);
    QCOMPARE(fromText.panel.MetricsCount(), entries);
    QCOMPARE(fromText.Written(), stored);
    // The encoder is expected to put single spaces between values, while the description may
    // spread them over lines; simplified() collapses that whitespace so that only the content is
    // compared.
    QCOMPARE(EncodeValueListText(fromText.Written()), text.simplified());

    // The second trip starts from the byte form and compares bytes with bytes, so the binary
    // reader and writer are held to the same rule as the text ones.
    const QByteArray bytes = EncodeValueListBytes(stored);
    BoundPanel fromBytes(DecodeValueListBytes(bytes));
    QCOMPARE(EncodeValueListBytes(fromBytes.Written()), bytes);
}

void TestMainWindowLayout::storedValue_foundByWholeName_data()
{
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QString>("value"); // or the start of the error text
    QTest::newRow("found") << QByteArray("A.ChildMetrics = (1 2)\n") << "(1 2)";
    QTest::newRow("spread over lines") << QByteArray("A.ChildMetrics=\n(1\n 2)") << "(1\n 2)";
    QTest::newRow("longer name first")
        << QByteArray("AB.ChildMetrics = (9)\nA.ChildMetrics = (1)") << "(1)";
    // The name does occur here, but behind a # sign, so the lookup has to report it as absent
    // instead of returning (9).
    QTest::newRow("only inside a comment")
        << QByteArray("# see A.ChildMetrics = (9)\n") << "The window description holds no value";
    QTest::newRow("missing") << QByteArray("B.ChildMetrics = (1)")
                             << "The window description holds";
    QTest::newRow("no equals sign") << QByteArray("A.ChildMetrics (1)") << "Expected '='";
    QTest::newRow("malformed value") << QByteArray("A.ChildMetrics = (1 'x)") << "Expected the";
}

void TestMainWindowLayout::storedValue_foundByWholeName()
{
    QFETCH(QByteArray, description);
    QFETCH(QString, value);
    // One column serves both outcomes. A row that should fail but returns text breaks the
    // comparison, and a row that should succeed but throws breaks the prefix check, since no error
    // text starts with the expected value.
    try {
        QCOMPARE(QString(StoredChildMetricsText(description, "A")), value);
    } catch (const EValueListError &error) {
        QVERIFY2(QString::fromUtf8(error.what()).startsWith(value), error.what());
    }
}

void TestMainWindowLayout::dumpGeometry_designSize()
{
    const Dump dump = RunDump("664x482");
    QCOMPARE(dump.err, QString());
    QCOMPARE(dump.status, 0);
    // The whole text is compared, so the order of lines and the final newline count too. Positions
    // are relative to the parent: TreeView1 is at x 0 although LayoutPanel3 starts at 199.
    // Controls may share a place, as AddToTree and Exporttofile do at 84 286.
    QCOMPARE(dump.out, QString("LayoutPanel1 0 0 664 482\n"
                               "CheckList 384 584 161 65\n"
                               "LayoutPanel2 0 0 199 461\n"
                               "LayoutPanel3 199 0 465 461\n"
                               "StatusBar1 1 462 662 19\n"
                               "DriveComboBox1 4 4 194 19\n"
                               "DirectoryListBox1 4 26 194 92\n"
                               "FilterComboBox1 4 262 194 21\n"
                               "Analyse 6 286 73 25\n"
                               "AddToTree 84 286 73 25\n"
                               "Button1 6 316 73 25\n"
                               "Exporttofile 84 286 73 25\n"
                               "FileListBox1 4 121 194 138\n"
                               "ObjectList 174 344 185 113\n"
                               "AddTexttoID 84 286 75 25\n"
                               "AddProperties 6 316 153 25\n"
                               "ScrollBox1 0 341 199 119\n"
                               "ThemeList 0 461 465 138\n"
                               "TreeView1 0 0 233 461\n"
                               "ObjectProps 233 0 232 461\n"));
}

void TestMainWindowLayout::dumpGeometry_otherSizes_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("bounds");
    // The two columns always fill the width: 240 + 560 = 800, where 240 is 30 percent of 800, just
    // as 199 is 30 percent of 664 cut to whole pixels. CheckList and ObjectList keep their design
    // bounds at this size.
    const QList<QPair<QString, QRect>> large = {
        {"LayoutPanel1", {0, 0, 800, 600}},   {"StatusBar1", {1, 580, 798, 19}},
        {"LayoutPanel2", {0, 0, 240, 579}},   {"LayoutPanel3", {240, 0, 560, 579}},
        {"DriveComboBox1", {4, 4, 235, 19}},  {"DirectoryListBox1", {4, 26, 235, 116}},
        {"FileListBox1", {4, 145, 235, 174}}, {"FilterComboBox1", {4, 322, 235, 21}},
        {"Analyse", {6, 346, 73, 25}},        {"Exporttofile", {84, 346, 73, 25}},
        {"AddToTree", {84, 346, 73, 25}},     {"AddTexttoID", {84, 346, 75, 25}},
        {"Button1", {6, 376, 73, 25}},        {"AddProperties", {6, 376, 153, 25}},
        {"ScrollBox1", {0, 401, 240, 177}},   {"TreeView1", {0, 0, 280, 579}},
        {"ObjectProps", {280, 0, 280, 579}},  {"ThemeList", {0, 579, 560, 174}},
        {"CheckList", {384, 584, 161, 65}},   {"ObjectList", {174, 344, 185, 113}}};
    // The size in front of the name keeps row tags distinct, because StatusBar1 and others appear
    // under both sizes.
    for (const auto &[name, bounds] : large)
        QTest::newRow(qPrintable("800x600 " + name)) << "800x600" << name << bounds;
    // Shrinking below the design size narrows the left column to 150, yet AddProperties keeps its
    // width of 153 and is not squeezed to fit.
    const QList<QPair<QString, QRect>> small = {{"StatusBar1", {1, 280, 498, 19}},
                                                {"LayoutPanel2", {0, 0, 150, 279}},
                                                {"LayoutPanel3", {150, 0, 350, 279}},
                                                {"AddProperties", {6, 226, 153, 25}},
                                                {"ScrollBox1", {0, 251, 150, 27}}};
    for (const auto &[name, bounds] : small)
        QTest::newRow(qPrintable("500x300 " + name)) << "500x300" << name << bounds;
    // The largest size a widget can take is laid out without drawing anything.
    QTest::newRow("largest LayoutPanel1") << "16777215x16777215"
                                          << "LayoutPanel1" << QRect(0, 0, 16777215, 16777215);
}

void TestMainWindowLayout::dumpGeometry_otherSizes()
{
    QFETCH(QString, size);
    QFETCH(QString, control);
    QFETCH(QRect, bounds);
    // Being static, the map outlives a single row, so the twenty 800x600 rows share one dump. A
    // failed run returns before it is stored.
    static QMap<QString, QMap<QString, QRect>> dumps;
    if (!dumps.contains(size)) {
        const Dump dump = RunDump(size);
        QCOMPARE(dump.status, 0);
        dumps[size] = Bounds(dump.out);
    }
    // A control absent from the dump yields a default QRect, which equals none of the expected
    // bounds, so a missing line fails as well.
    QCOMPARE(dumps[size].value(control), bounds);
}

void TestMainWindowLayout::dumpGeometry_badSize_data()
{
    QTest::addColumn<QString>("size");
    QTest::newRow("words") << "large";
    QTest::newRow("no height") << "800x";
    QTest::newRow("zero") << "0x600";
    QTest::newRow("negative") << "-800x600";
    // Above 16777215, the largest width accepted by the rows of dumpGeometry_otherSizes.
    QTest::newRow("too large") << "99999999x600";
}

void TestMainWindowLayout::dumpGeometry_badSize()
{
    QFETCH(QString, size);
    const Dump dump = RunDump(size);
    QCOMPARE(dump.status, 2);
    // Nothing may reach normal output for a rejected size, not even a partial dump.
    QVERIFY(dump.out.isEmpty());
    QVERIFY(dump.err.contains("expected WIDTHxHEIGHT"));
}

void TestMainWindowLayout::windowResize_movesColumnsAndButtons()
{
    TForm1 window;
    // Lets the window go through show() and receive its events without appearing on the screen.
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    QCoreApplication::processEvents();
    QCOMPARE(ui::Analyse(window)->geometry(), QRect(6, 286, 73, 25));

    // The bounds are read right after resize() with no event processing between, so the layout has
    // to be done within that call.
    window.resize(800, 600);
    QCOMPARE(ui::LayoutPanel2(window)->geometry(), QRect(0, 0, 240, 579));
    QCOMPARE(ui::LayoutPanel3(window)->geometry(), QRect(240, 0, 560, 579));
    QCOMPARE(ui::Analyse(window)->geometry(), QRect(6, 346, 73, 25));
    QCOMPARE(ui::Exporttofile(window)->geometry(), QRect(84, 346, 73, 25));
    QCOMPARE(ui::AddProperties(window)->geometry(), QRect(6, 376, 153, 25));
    QCOMPARE(ui::ObjectProps(window)->geometry(), QRect(280, 0, 280, 579));

    // Going back must give 199 again, not a value drifted by rounding at 240: bounds depend on the
    // current size, not on the sizes passed through.
    window.resize(664, 482); // back to the design bounds
    QCOMPARE(ui::LayoutPanel2(window)->geometry(), QRect(0, 0, 199, 461));
    QCOMPARE(ui::Analyse(window)->geometry(), QRect(6, 286, 73, 25));
    QCOMPARE(ui::TreeView1(window)->geometry(), QRect(0, 0, 233, 461));
    QCOMPARE(ui::FilterComboBox1(window)->height(), 21);
}

void TestMainWindowLayout::failedLayout_oneBoxPerDistinctFailure()
{
    TForm1 window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    TLayoutPanel &panel = *ui::LayoutPanel3(window);
    auto *stray = new QWidget(&panel); // a child without an entry
    QCoreApplication::processEvents();
    // A reference into the panel's own metrics, so assigning to it changes the live rule; the
    // original control is kept for restoring later.
    TEdgeRule &rule = panel.Metrics()[1]->Rules[0];
    QWidget *const kept = rule.RelControl;
    const auto useRelativeControl = [&](QWidget *control) {
        rule.RelControl = control;
        panel.ResetAllMetrics();
    };
    // Four widths, 670 to 700, give four layout passes per round. Each round starts at a width
    // other than the 700 where the last one ended, so its first step is a real resize too. The
    // wait runs the event loop, giving a box time to open and be closed.
    const auto resizeInSteps = [&window] {
        for (int width = 670; width <= 700; width += 10) {
            window.resize(width, 482);
            QTest::qWait(20);
        }
    };
    MessageBoxCloser closer;
    useRelativeControl(stray);
    resizeInSteps();
    // Four failing passes must leave exactly one box. This check also guards the icons[0] access
    // below, since a failed comparison leaves the function.
    QCOMPARE(closer.texts, QStringList{"Relative control has no layout metrics !"});
    QCOMPARE(closer.icons[0], QMessageBox::Critical);

    // The successful round matters for the count: it adds no box, but after it the same failure is
    // reported once more, taking the total from 1 to 2.
    useRelativeControl(kept); // passes work again
    resizeInSteps();
    QCOMPARE(closer.texts.size(), 1);
    useRelativeControl(stray); // a new failure: a new box
    resizeInSteps();
    QCOMPARE(closer.texts.size(), 2);
}

// Supplies main() with the application object that widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestMainWindowLayout)
#include "tst_mainwindowlayout.moc"
