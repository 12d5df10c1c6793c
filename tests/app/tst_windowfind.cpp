#include "app/TForm1.h"
#include "app/controls/FindBar.h"
#include "app/controls/TreeFinder.h"
#include "app/controls/tree/OutlineModel.h"
#include "app/controls/tree/THETreeView.h"
#include "core/text/Windows1252.h"
#include "support/FindField.h"
#include "support/MessageBoxCloser.h"
#include "support/TestSupport.h"
#include "support/WhenShown.h"
#include "support/WindowControls.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Objects whose names hold Windows-1252 letters, a "?" and two of one word; the pictures are
// not there, which plays no part here.
const QByteArray kTheme = "OBJECT\r\nOBJID Clock\r\nPARENTID 0\r\nCOMMENTS\r\nshows the time\r\n"
                          "!COMMENTS\r\nIMAGEFILE clock.bmp\r\n!OBJECT\r\n"
                          "OBJECT\r\nOBJID Hand\r\nPARENTID Clock\r\nIMAGEFILE hand.bmp\r\n"
                          "!OBJECT\r\n"
                          "OBJECT\r\nOBJID alarmclock\r\nPARENTID Clock\r\n!OBJECT\r\n"
                          "OBJECT\r\nOBJID \xC9lan\r\nPARENTID 0\r\n!OBJECT\r\n"
                          "OBJECT\r\nOBJID \x8Cuvre\r\nPARENTID 0\r\n!OBJECT\r\n"
                          "OBJECT\r\nOBJID Street\xDF\r\nPARENTID 0\r\n!OBJECT\r\n"
                          "OBJECT\r\nOBJID GRASS\r\nPARENTID 0\r\n!OBJECT\r\n"
                          "OBJECT\r\nOBJID What?\r\nPARENTID 0\r\n!OBJECT\r\n";

QString CurrentText(THETreeView *tree)
{
    return tree->currentIndex().data().toString();
}

} // namespace

class TestWindowFind : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void findsInEitherTree_data();
    void findsInEitherTree();
    void openAndCloseByKeys();
    void countingLetsTheWindowRepaint();
    void findSurvivesCommandsAndEdits();
    void stepsFollowChangesToTheTree_data();
    void stepsFollowChangesToTheTree();
    void findKeepsTheSidewaysScroll_data();
    void findKeepsTheSidewaysScroll();
    void idleTimeCompletesTheIndex_data();
    void idleTimeCompletesTheIndex();

private:
    void ShowAnalysed(TForm1 &form);

    QTemporaryDir home_;
};

void TestWindowFind::initTestCase()
{
    QVERIFY(home_.isValid());
    qputenv("HOME", home_.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home_.filePath("config").toLocal8Bit());
    WriteFileBytes(home_.filePath("Theme/Find.INI"), kTheme);
    // One row far wider than the tree, and a node to find inside it.
    WriteFileBytes(home_.filePath("Theme/Wide.INI"),
                   "OBJECT\r\nOBJID Wall\r\nPARENTID 0\r\nCOMMENTS\r\n" + QByteArray(300, 'w') +
                       "\r\n!COMMENTS\r\n!OBJECT\r\nOBJECT\r\nOBJID Door\r\nPARENTID "
                       "Wall\r\n!OBJECT\r\n");
}

void TestWindowFind::ShowAnalysed(TForm1 &form)
{
    form.SetThemeDir(home_.filePath("Theme"));
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.FileListBox1DblClick(home_.filePath("Theme/Find.INI"));
    form.AnalyseClick();
    form.AddPropertiesClick();
}

void TestWindowFind::findsInEitherTree_data()
{
    QTest::addColumn<bool>("right");
    QTest::addColumn<QString>("typed");
    // Keys pressed after typing: "Enter", "F3", "Shift+F3"; the node and label after typing,
    // then after each key.
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("nodes");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("left, going round")
        << false << "clock" << QStringList{"Enter", "F3", "Shift+F3"}
        << QStringList{"Clock (shows the time)", "alarmclock ", "Clock (shows the time)",
                       "alarmclock "}
        << QStringList{"1 of 2", "2 of 2", "1 of 2, wrapped to the top",
                       "2 of 2, wrapped to the bottom"};
    QTest::newRow("left, capital É")
        << false << "ÉLAN" << QStringList() << QStringList{"Élan"} << QStringList{"1 of 1"};
    QTest::newRow("left, small œ")
        << false << "œuv" << QStringList() << QStringList{"Œuvre"} << QStringList{"1 of 1"};
    QTest::newRow("left, ß is no SS")
        << false << "ß" << QStringList() << QStringList{"Streetß"} << QStringList{"1 of 1"};
    QTest::newRow("left, no Windows-1252 code although a node holds ?")
        << false << "中" << QStringList() << QStringList{"Theme"} << QStringList{"Not found"};
    QTest::newRow("right, an entry inside collapsed objects")
        << true << "HAND.bmp" << QStringList{"Enter"}
        << QStringList{"IMAGEFILE hand.bmp", "IMAGEFILE hand.bmp"}
        << QStringList{"1 of 1", "1 of 1, wrapped to the top"};
}

void TestWindowFind::findsInEitherTree()
{
    QFETCH(bool, right);
    QFETCH(QString, typed);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, nodes);
    QFETCH(QStringList, labels);
    MessageBoxCloser closer; // the pictures are missing
    TForm1 form;
    ShowAnalysed(form);
    THETreeView *tree = right ? ui::ObjectProps(form) : ui::TreeView1(form);
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_F, Qt::ControlModifier);
    QLineEdit *field = BarOf(tree).Field();
    QVERIFY(field->isVisible());
    QVERIFY(field->hasFocus());
    Type(field, typed);
    for (int step = 0; step < nodes.size(); ++step) {
        if (step > 0) {
            const QString key = keys.at(step - 1);
            if (key == "Enter")
                QTest::keyClick(field, Qt::Key_Return);
            else
                QTest::keyClick(field, Qt::Key_F3,
                                key == "F3" ? Qt::NoModifier : Qt::ShiftModifier);
        }
        QCOMPARE(CurrentText(tree), nodes.at(step));
        QTRY_COMPARE(FinderOf(tree).Label(), labels.at(step));
        if (labels.at(step) == "Not found")
            continue;
        // Shown: every parent expanded, the row inside the viewport and clear of the field.
        const QModelIndex current = tree->currentIndex();
        for (QModelIndex parent = current.parent(); parent.isValid(); parent = parent.parent())
            QVERIFY(tree->isExpanded(parent));
        const QRect row = tree->visualRect(current);
        QVERIFY(tree->viewport()->rect().contains(row));
        const QRect bar(tree->viewport()->mapFrom(tree, BarOf(tree).geometry().topLeft()),
                        BarOf(tree).size());
        QVERIFY(!bar.intersects(row));
    }
    // Nothing typed selects nothing new and says nothing.
    const QModelIndex before = tree->currentIndex();
    field->clear();
    QTest::keyClicks(field, "x");
    QTest::keyClick(field, Qt::Key_Backspace);
    QCOMPARE(FinderOf(tree).Label(), QString());
    QCOMPARE(tree->currentIndex(), before);
}

void TestWindowFind::openAndCloseByKeys()
{
    MessageBoxCloser closer;
    TForm1 form;
    ShowAnalysed(form);
    THETreeView *left = ui::TreeView1(form);
    THETreeView *right = ui::ObjectProps(form);
    const QRect leftBounds = left->geometry();
    const QRect rightBounds = right->geometry();

    // "/" opens the field; on the right the key press still counts as one for the preview.
    QSignalSpy pressed(right, &THETreeView::KeyPressed);
    right->setFocus();
    QTest::keyClick(right, Qt::Key_Slash, Qt::NoModifier);
    QCOMPARE(pressed.count(), 1);
    QVERIFY(BarOf(right).isVisible());
    QVERIFY(BarOf(right).Field()->hasFocus());
    QVERIFY(BarOf(right).Field()->text().isEmpty());
    QVERIFY(right->rect().contains(BarOf(right).geometry()));
    QTest::keyClicks(BarOf(right).Field(), "hand");
    QTest::keyClick(BarOf(right).Field(), Qt::Key_Escape);
    QVERIFY(!BarOf(right).isVisible());
    QVERIFY(right->hasFocus());
    QCOMPARE(CurrentText(right), QString("Hand "));

    // Ctrl+F away from the trees finds in the tree used last, its text selected again.
    ui::ScrollBox1(form)->setFocus();
    QTest::keyClick(ui::ScrollBox1(form), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(BarOf(right).isVisible());
    QCOMPARE(BarOf(right).Field()->selectedText(), QString("hand"));
    QTest::keyClick(BarOf(right).Field(), Qt::Key_Escape);

    // F3 with the field closed opens it on its last text and goes on.
    left->setFocus();
    QTest::keyClick(left, Qt::Key_Slash);
    QTest::keyClicks(BarOf(left).Field(), "clock");
    QTest::keyClick(BarOf(left).Field(), Qt::Key_Escape);
    QVERIFY(left->hasFocus());
    QTest::keyClick(left, Qt::Key_F3);
    QVERIFY(BarOf(left).isVisible());
    QCOMPARE(CurrentText(left), QString("alarmclock "));
    QTest::keyClick(BarOf(left).Field(), Qt::Key_Escape);

    // The menu of a tree finds in that tree, wherever the focus is.
    right->setFocus();
    WhenShown([](QWidget *shown) {
        auto *menu = qobject_cast<QMenu *>(shown);
        QVERIFY(menu != nullptr);
        for (QAction *action : menu->actions()) {
            if (action->text() == "Find...")
                menu->setActiveAction(action);
        }
        QTest::keyClick(menu, Qt::Key_Return);
    });
    emit left->customContextMenuRequested(QPoint(5, 5));
    // The offscreen platform may leave no window active once the menu closes; the field
    // holds the window's focus all the same.
    QTRY_COMPARE(form.focusWidget(), BarOf(left).Field());

    QCOMPARE(left->geometry(), leftBounds);
    QCOMPARE(right->geometry(), rightBounds);
}

// The matches of a large outline are counted in slices: the first shows at once, the window
// repaints in between, and the count comes out right.
void TestWindowFind::countingLetsTheWindowRepaint()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    THETreeView *tree = ui::TreeView1(form);
    vl::OutlineTree &outline = form.Workspace().ObjectOutline;
    constexpr int kGroups = 500;
    constexpr int kPerGroup = 1000;
    tree->BeginCommand();
    int matches = 0;
    for (int group = 0; group < kGroups; ++group) {
        vl::OutlineNode *parent =
            outline.AppendChild(outline.FirstNode(), "group " + std::to_string(group));
        for (int i = 0; i < kPerGroup; ++i) {
            const bool match = (group * kPerGroup + i) % 7 == 3;
            matches += match;
            outline.AppendChild(parent, (match ? "Needle " : "straw ") + std::to_string(i));
        }
    }
    tree->EndCommand();
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_F, Qt::ControlModifier);

    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(10);
    connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
    });
    qint64 firstShown = -1;
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, [&] {
        if (firstShown < 0)
            firstShown = clock.elapsed();
    });
    QSignalSpy labels(&FinderOf(tree), &TreeFinder::LabelChanged);
    // Slices short enough that this outline takes several on any machine.
    FinderOf(tree).SetSliceMs(1);
    clock.start();
    ticker.start();
    QTest::keyClicks(BarOf(tree).Field(), "needle");
    const QString done = QStringLiteral("1 of %1").arg(matches);
    QTRY_COMPARE_WITH_TIMEOUT(FinderOf(tree).Label(), done, 30000);
    longestGap = std::max(longestGap, clock.elapsed() - lastTick);
    ticker.stop();
    // The slices show structurally in the labels; the times only catch a count run in one
    // piece, with room for a shared, loaded machine (the figures are logged).
    qInfo("first match after %lld ms, longest gap %lld ms", firstShown, longestGap);
    QVERIFY2(firstShown >= 0 && firstShown < 5000, qPrintable(QString::number(firstShown)));
    QCOMPARE(CurrentText(tree), QString("Needle 3"));
    int counting = 0;
    for (const QList<QVariant> &label : labels)
        counting += label.first().toString().endsWith(u'…');
    QVERIFY2(counting >= 2, "the count ran in one piece");
    QVERIFY2(longestGap <= 2000, qPrintable(QString::number(longestGap)));
}

void TestWindowFind::findSurvivesCommandsAndEdits()
{
    MessageBoxCloser closer;
    TForm1 form;
    ShowAnalysed(form);
    THETreeView *tree = ui::TreeView1(form);
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Slash);
    QTest::keyClicks(BarOf(tree).Field(), "clock");
    QTRY_COMPARE(FinderOf(tree).Label(), QString("1 of 2"));

    // A command throws the outline away and builds it again: the field finds its text again
    // where the author is, without moving them.
    form.FileListBox1DblClick(home_.filePath("Theme/Find.INI"));
    form.AnalyseClick();
    QTRY_COMPARE(FinderOf(tree).Label(), QString("0 of 2"));
    QTest::keyClick(BarOf(tree).Field(), Qt::Key_F3);
    QTRY_COMPARE(FinderOf(tree).Label(), QString("1 of 2"));

    // An edit in place that takes the text away is counted.
    const QModelIndex clock = tree->currentIndex();
    QVERIFY(tree->model()->setData(clock, "Watch"));
    QTRY_COMPARE(FinderOf(tree).Label(), QString("0 of 1"));
    QTest::keyClick(BarOf(tree).Field(), Qt::Key_F3);
    QTRY_COMPARE(FinderOf(tree).Label(), QString("1 of 1"));
    QCOMPARE(CurrentText(tree), QString("alarmclock "));

    // A match deeper than the view ever expands is selected, not shown.
    vl::OutlineTree &outline = form.Workspace().ObjectOutline;
    tree->BeginCommand();
    vl::OutlineNode *node = outline.FirstNode();
    for (int level = 0; level < 1200; ++level)
        node = outline.AppendChild(node, level == 1199 ? "bottom" : "chain");
    tree->EndCommand();
    BarOf(tree).Field()->clear();
    QTest::keyClicks(BarOf(tree).Field(), "bottom");
    QTRY_COMPARE(FinderOf(tree).Label(), QString("1 of 1, deeper than 1000 levels: not shown"));
    QCOMPARE(tree->model()->data(tree->currentIndex()).toString(), QString("bottom"));
}

void TestWindowFind::stepsFollowChangesToTheTree_data()
{
    // The top-level nodes under the theme's node are "d match", "b", "c", "a match", made in
    // that order; "match" is typed and counted, then the tree is changed outside any command
    // and F3 pressed once per node expected.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("counted"); // the label once the change is counted
    QTest::addColumn<QStringList>("nodes");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("an edit makes a node match")
        << "edit c"
        << "1 of 3" << QStringList{"c match", "a match"} << QStringList{"2 of 3", "3 of 3"};
    QTest::newRow("an edit takes a match away")
        << "edit a"
        << "1 of 1" << QStringList{"d match"} << QStringList{"1 of 1, wrapped to the top"};
    QTest::newRow("a match added in the middle")
        << "add under b"
        << "1 of 3" << QStringList{"b match", "a match", "d match"}
        << QStringList{"2 of 3", "3 of 3", "1 of 3, wrapped to the top"};
    QTest::newRow("sorted, against the order made in")
        << "sort"
        << "1 of 2" << QStringList{"a match", "d match", "a match"}
        << QStringList{"1 of 2", "2 of 2", "1 of 2, wrapped to the top"};
}

// The matches gathered for one step serve the next ones only while the tree stays as it was.
void TestWindowFind::stepsFollowChangesToTheTree()
{
    QFETCH(QString, change);
    QFETCH(QString, counted);
    QFETCH(QStringList, nodes);
    QFETCH(QStringList, labels);
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    THETreeView *tree = ui::TreeView1(form);
    vl::OutlineTree &outline = form.Workspace().ObjectOutline;
    tree->BeginCommand();
    vl::OutlineNode *theme = outline.FirstNode();
    for (const char *text : {"d match", "b", "c", "a match"})
        outline.AppendChild(theme, text);
    tree->EndCommand();
    const auto nodeText = [&] {
        const vl::OutlineNode *node = tree->Model().NodeOf(tree->currentIndex());
        return node ? QString::fromStdString(std::string(node->Text())) : QString();
    };
    const auto indexOf = [&](const char *text) {
        for (int row = 0; row < outline.ChildCountOf(theme); ++row) {
            if (outline.ChildOf(theme, row)->Text() == text)
                return tree->Model().IndexOf(outline.ChildOf(theme, row));
        }
        return QModelIndex();
    };
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(BarOf(tree).Field(), "match");
    QTRY_COMPARE(FinderOf(tree).Label(), QString("1 of 2"));
    QCOMPARE(nodeText(), QString("d match"));

    if (change == "edit c")
        QVERIFY(tree->model()->setData(indexOf("c"), "c match"));
    else if (change == "edit a")
        QVERIFY(tree->model()->setData(indexOf("a match"), "a"));
    else if (change == "add under b")
        outline.AppendChild(outline.ChildOf(theme, 1), "b match");
    else if (change == "sort")
        tree->SetSortType(THETreeView::stText);
    QTRY_COMPARE(FinderOf(tree).Label(), counted);
    for (int step = 0; step < nodes.size(); ++step) {
        QTest::keyClick(BarOf(tree).Field(), Qt::Key_F3);
        QTRY_COMPARE(FinderOf(tree).Label(), labels.at(step));
        QCOMPARE(nodeText(), nodes.at(step));
    }
}

void TestWindowFind::findKeepsTheSidewaysScroll_data()
{
    // Where the tree was scrolled sideways before the find, in pixels from the left (-1: as
    // far right as it goes, past the start of the node's text); whether it stays there.
    QTest::addColumn<int>("scrolled");
    QTest::addColumn<bool>("kept");
    QTest::newRow("at the left edge") << 0 << true;
    QTest::newRow("a little, the text start in view") << 20 << true;
    QTest::newRow("past the text start") << -1 << false;
}

void TestWindowFind::findKeepsTheSidewaysScroll()
{
    QFETCH(int, scrolled);
    QFETCH(bool, kept);
    TForm1 form;
    form.SetThemeDir(home_.filePath("Theme"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.FileListBox1DblClick(home_.filePath("Theme/Wide.INI"));
    form.AnalyseClick();
    THETreeView *tree = ui::TreeView1(form);
    QScrollBar *sideways = tree->horizontalScrollBar();
    QTRY_VERIFY(sideways->maximum() > 200);
    sideways->setValue(scrolled < 0 ? sideways->maximum() : scrolled);
    const int before = sideways->value();

    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(BarOf(tree).Field(), "door");
    QTRY_COMPARE(FinderOf(tree).Label(), QString("1 of 1"));
    QCOMPARE(CurrentText(tree), QString("Door "));
    const int textStart = tree->visualRect(tree->currentIndex()).left();
    QVERIFY2(textStart >= 0 && textStart < tree->viewport()->width(),
             qPrintable(QString::number(textStart)));
    if (kept)
        QCOMPARE(sideways->value(), before);
}

void TestWindowFind::idleTimeCompletesTheIndex_data()
{
    // What cuts the position index short, in which tree.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("right");
    QTest::newRow("Add Properties") << "properties" << true;
    QTest::newRow("a node added in the middle") << "add" << false;
    QTest::newRow("a node deleted in the middle") << "delete" << false;
    QTest::newRow("sorted") << "sort" << false;
}

// Once the window is idle, the position index of a tree cut short holds every node again: a
// find does not have to walk the outline first.
void TestWindowFind::idleTimeCompletesTheIndex()
{
    QFETCH(QString, change);
    QFETCH(bool, right);
    MessageBoxCloser closer;
    TForm1 form;
    form.SetThemeDir(home_.filePath("Theme"));
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.FileListBox1DblClick(home_.filePath("Theme/Find.INI"));
    form.AnalyseClick();
    THETreeView *tree = right ? ui::ObjectProps(form) : ui::TreeView1(form);
    vl::OutlineTree &outline = tree->Tree();
    const auto indexed = [&] { return outline.KnownPosition(outline.LastNode()) >= 0; };
    QTRY_VERIFY(!FinderOf(tree).Indexing());
    QVERIFY(indexed());
    vl::OutlineNode *first = outline.TopLevelNode(0)->Child(0);
    if (change == "properties")
        form.AddPropertiesClick();
    else if (change == "add")
        outline.AppendChild(first, "added");
    else if (change == "delete")
        outline.DeleteNode(first);
    else if (change == "sort")
        tree->SetSortType(THETreeView::stText);
    QVERIFY(!indexed());
    QTRY_VERIFY(indexed());
    QTRY_VERIFY(!FinderOf(tree).Indexing());
}

QTEST_MAIN(TestWindowFind)
#include "tst_windowfind.moc"
