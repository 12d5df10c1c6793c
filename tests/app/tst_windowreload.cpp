/*
 * Changes a theme file while the main window shows it, and checks that the window reads it again,
 * repeats the commands already run and keeps the user's edits and view. Each test starts from a
 * fresh settings file and theme; Open brings a form to the wanted stage with a short quiet period.
 * A spy on the reloader's Reloaded signal, attached after Open, counts the reloads. Helpers
 * flatten both trees to text so that whole window states can be compared.
 */
#include "app/CommandRunner.h"
#include "app/TForm1.h"
#include "app/ThemeReloader.h"
#include "app/controls/tree/OutlineModel.h"
#include "app/controls/tree/THETreeView.h"
#include "support/MessageBoxCloser.h"
#include "support/TestSupport.h"
#include "support/ThemeSaves.h"
#include "support/ThemeSnippets.h"
#include "support/WhenShown.h"
#include "support/WindowControls.h"
#include "support/WindowFixture.h"

#include <QAbstractButton>
#include <QMenu>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Anchored at both ends, so a note that goes on after the time, as it does when the analysis
// fails, does not match.
const QRegularExpression kReloaded(QStringLiteral("^Reloaded at \\d\\d:\\d\\d:\\d\\d$"));

QByteArray ClockTheme()
{
    return ThemeObject("Clock", "0", "shows the time", "clock.bmp") +
           ThemeObject("Hand", "Clock", {}, "hand.bmp");
}

// Adds a third picture to the two of ClockTheme, which is why a finished reload reports 3 images.
QByteArray ClockThemeWithBell()
{
    return ClockTheme() + ThemeObject("Bell", "0", "rings", "bell.bmp");
}

// Every node's text in pre-order, indented by its depth.
QStringList Texts(const THETreeView *tree)
{
    QStringList texts;
    const QAbstractItemModel *model = tree->model();
    // The invisible root starts at depth -1, which puts the top nodes at depth 0 without indent.
    std::vector<std::pair<QModelIndex, int>> pending{{QModelIndex(), -1}};
    while (!pending.empty()) {
        // Copied, not referenced, because the element is popped on the next line.
        const auto [parent, depth] = pending.back();
        pending.pop_back();
        if (parent.isValid())
            texts << QString(depth * 2, u' ') + parent.data().toString();
        // Pushed from the last row to the first, so that the stack hands back the first row first
        // and the texts come out in pre-order.
        for (int row = model->rowCount(parent) - 1; row >= 0; --row)
            pending.emplace_back(model->index(row, 0, parent), depth + 1);
    }
    return texts;
}

// Ignores the indent and compares only the start, so a name is found whatever comment follows it.
// A longer name with the same beginning matches too.
bool Shows(const THETreeView *tree, const QString &start)
{
    for (const QString &text : Texts(tree)) {
        if (text.trimmed().startsWith(start))
            return true;
    }
    return false;
}

// The nth node (from 0, in pre-order) whose text is name or starts with name and a space.
QModelIndex Find(const THETreeView *tree, const QString &name, int nth = 0)
{
    const QAbstractItemModel *model = tree->model();
    std::vector<QModelIndex> pending{QModelIndex()};
    QList<QModelIndex> found;
    while (!pending.empty()) {
        const QModelIndex parent = pending.back();
        pending.pop_back();
        const QString text = parent.data().toString();
        // The space after the name keeps "T1" from matching "T1C0".
        if (parent.isValid() && (text == name || text.startsWith(name + u' ')))
            found << parent;
        for (int row = model->rowCount(parent) - 1; row >= 0; --row)
            pending.push_back(model->index(row, 0, parent));
    }
    // Too few matches give an invalid index, whose text is empty, so the comparison that uses it
    // fails instead of reading past the list.
    return nth < found.size() ? found[nth] : QModelIndex();
}

// What the author sees of the commands' work: the outlines, status panel 0 and the buttons.
QStringList Snapshot(const TForm1 &form)
{
    // Panel 1 is left out on purpose: it carries the time of the reload, which would make equal
    // windows look different.
    QStringList state{ui::StatusBar1(form)->PanelText(0)};
    for (const QPushButton *button :
         {ui::Analyse(form), ui::AddToTree(form), ui::Button1(form), ui::Exporttofile(form),
          ui::AddTexttoID(form), ui::AddProperties(form)})
        state << button->objectName() + (button->isEnabled() ? " on" : " off");
    // The "--" marks where the left tree ends, so that a node moved from one tree to the other
    // changes the result.
    return state + Texts(ui::TreeView1(form)) + QStringList{"--"} + Texts(ui::ObjectProps(form));
}

// The count is the total since the spy was made, not the number still to come: a test that has
// seen one reload asks for 2 next. Waiting runs the event loop, which the file watch needs to do
// its work, and gives up after 20 seconds.
bool WaitForReload(QSignalSpy &spy, int count = 1)
{
    return QTest::qWaitFor([&] { return spy.count() >= count; }, 20000);
}

QAbstractButton *ButtonOf(QMessageBox &box, const QString &text)
{
    for (QAbstractButton *button : box.buttons()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

class TestWindowReload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void followsSaves_data();
    void followsSaves();
    void replaysWhatWasRun_data();
    void replaysWhatWasRun();
    void failedAnalyseIsRunAgain();
    void changeDuringCommandIsTakenAfter();
    void changeDuringTheReloadIsTakenAfterIt();
    void editsAreNeverDroppedWithoutAsking();
    void openEditorHoldsTheReloadBack();
    void viewComesBack_data();
    void viewComesBack();
    void followFileChangesIsKept();

private:
    QString Theme() const { return home_.filePath("Theme/Saved.INI"); }
    // Shows the window on the theme's folder, reads the theme and runs steps commands on it
    // (1 Analyse, 2 Add Properties too).
    void Open(TForm1 &form, int steps = 2);

    QTemporaryDir home_;
};

// Runs before the first init(), which deletes the file at AppSettings::Path(); the variables
// therefore have to point into the temporary folder by then.
void TestWindowReload::initTestCase()
{
    QVERIFY(home_.isValid());
    qputenv("HOME", home_.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home_.filePath("config").toLocal8Bit());
}

// Runs before each test and each data row, so a setting or theme left by one of them does not
// reach the next.
void TestWindowReload::init()
{
    QFile::remove(AppSettings::Path());
    WriteFileBytes(Theme(), ClockTheme());
}

// A failed QVERIFY in here leaves only this helper; the calling test goes on with a form that is
// not fully set up.
void TestWindowReload::Open(TForm1 &form, int steps)
{
    // Short, to keep the tests quick; the fixed waits further down are many times longer than
    // this.
    form.Reloader().Watch().SetQuietPeriod(30);
    QVERIFY(ShowOnThemeDir(form, home_.filePath("Theme")));
    // The key presses and the focus of the tree's editor depend on an active window.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.FileListBox1DblClick(Theme());
    if (steps >= 1)
        form.AnalyseClick();
    if (steps >= 2)
        form.AddPropertiesClick();
}

void TestWindowReload::followsSaves_data()
{
    QTest::addColumn<QString>("save");
    QTest::newRow("in place") << "in place";
    QTest::newRow("by rename") << "by rename";
    // Longer than the quiet period: the emptied file is waited for.
    QTest::newRow("truncated, then written after 200 ms") << "truncated";
    QTest::newRow("deleted and restored") << "deleted";
}

void TestWindowReload::followsSaves()
{
    QFETCH(QString, save);
    MessageBoxCloser closer;
    TForm1 form;
    Open(form);
    QSignalSpy reloads(&form.Reloader(), &ThemeReloader::Reloaded);
    // Taken with both commands run, to prove that a missing file alone changes nothing in the
    // window.
    const QStringList before = Snapshot(form);

    if (save == "in place") {
        QVERIFY(SaveInPlace(Theme(), ClockThemeWithBell()));
    } else if (save == "by rename") {
        QVERIFY(SaveByRename(Theme(), ClockThemeWithBell()));
    } else if (save == "truncated") {
        // The file stays empty for 200 ms, well past the quiet period of 30, so waiting for
        // silence is not enough to avoid reading it empty.
        QVERIFY(TruncateThenWrite(Theme(), ClockThemeWithBell(), 200));
    } else {
        QVERIFY(QFile::remove(Theme()));
        // The deletion must have been noticed before the file is written back; otherwise the two
        // steps could pass as one ordinary save.
        QTRY_VERIFY_WITH_TIMEOUT(
            ui::StatusBar1(form)->PanelText(1).startsWith("The theme file is gone: "), 20000);
        QVERIFY(ui::StatusBar1(form)->PanelText(1).endsWith(
            "Saved.INI (it is read again when it comes back)"));
        // The outlines and buttons stay as they were while the file is gone, and no reload is
        // counted.
        QCOMPARE(Snapshot(form), before);
        QCOMPARE(reloads.count(), 0);
        WriteFileBytes(Theme(), ClockThemeWithBell());
    }
    QVERIFY(WaitForReload(reloads));
    QVERIFY(Shows(ui::TreeView1(form), "Bell (rings)"));
    QVERIFY(Shows(ui::ObjectProps(form), "IMAGEFILE bell.bmp"));
    QCOMPARE(ui::StatusBar1(form)->PanelText(0), QString("3 Images found!"));
    QVERIFY2(kReloaded.match(ui::StatusBar1(form)->PanelText(1)).hasMatch(),
             qPrintable(ui::StatusBar1(form)->PanelText(1)));
    // The button states after both commands: Analyse and Add Properties are used up, while the
    // export is available.
    QVERIFY(!ui::Analyse(form)->isEnabled());
    QVERIFY(!ui::AddProperties(form)->isEnabled());
    QVERIFY(ui::Exporttofile(form)->isEnabled());
    // A reload caused by a save works without a message box.
    QCOMPARE(closer.texts, QStringList());
    // An emptied file read on the way would have been a reload of its own.
    if (save == "truncated")
        QCOMPARE(reloads.count(), 1);
}

void TestWindowReload::replaysWhatWasRun_data()
{
    // The number of commands run before the save: 0 only reads the theme, 1 analyses it, 2 adds
    // the properties as well.
    QTest::addColumn<int>("steps");
    QTest::addColumn<bool>("byHand");
    QTest::newRow("read only, saved") << 0 << false;
    QTest::newRow("analysed, saved") << 1 << false;
    QTest::newRow("with properties, saved") << 2 << false;
    QTest::newRow("read only, F5") << 0 << true;
    QTest::newRow("with properties, F5") << 2 << true;
}

// A reload leaves what the same commands clicked by hand on the new file leave.
void TestWindowReload::replaysWhatWasRun()
{
    QFETCH(int, steps);
    QFETCH(bool, byHand);
    MessageBoxCloser closer;
    TForm1 form;
    Open(form, steps);
    QSignalSpy reloads(&form.Reloader(), &ThemeReloader::Reloaded);
    if (byHand) {
        // With following off the save is not picked up by itself, so the reload counted below
        // comes from F5.
        form.Reloader().SetFollowing(false);
        QVERIFY(SaveByRename(Theme(), ClockThemeWithBell()));
        QVERIFY(PressF5(form));
    } else {
        QVERIFY(SaveByRename(Theme(), ClockThemeWithBell()));
    }
    QVERIFY(WaitForReload(reloads));
    QVERIFY(kReloaded.match(ui::StatusBar1(form)->PanelText(1)).hasMatch());
    // The reload must not leave a busy cursor behind.
    QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);

    // The yardstick: a second window that opens the new file and gets the same commands by hand.
    TForm1 byClicks;
    Open(byClicks, steps);
    QCOMPARE(Snapshot(form), Snapshot(byClicks));
    QCOMPARE(closer.texts, QStringList());
}

void TestWindowReload::failedAnalyseIsRunAgain()
{
    // The last object is opened but never closed, which makes Analyse fail.
    const QByteArray failing = ClockTheme() + "OBJECT\r\nOBJID B\r\n";
    WriteFileBytes(Theme(), failing);
    MessageBoxCloser closer;
    TForm1 form;
    Open(form, 1);
    QCOMPARE(closer.texts.size(), 1);
    // Analyse counts as run even though it failed: its button is off, and the next reload runs it
    // again.
    QVERIFY(!ui::Analyse(form)->isEnabled());
    QSignalSpy reloads(&form.Reloader(), &ThemeReloader::Reloaded);

    // Mended: the reload analyses it.
    QVERIFY(SaveByRename(Theme(), ClockThemeWithBell()));
    QVERIFY(WaitForReload(reloads));
    QVERIFY(Shows(ui::TreeView1(form), "Bell (rings)"));
    // Only Analyse had been run, so the reload stops there and Add Properties is still to be
    // clicked.
    QVERIFY(ui::AddProperties(form)->isEnabled());

    // Broken again: the error and its cause in status panel 1, no box.
    QVERIFY(SaveByRename(Theme(), failing));
    QVERIFY(WaitForReload(reloads, 2));
    const QString note = ui::StatusBar1(form)->PanelText(1);
    QVERIFY2(QRegularExpression("^Reloaded at \\d\\d:\\d\\d:\\d\\d: List index out of bounds "
                                "\\(\\d+\\) \\(Line \\d+: .*\\)$")
                 .match(note)
                 .hasMatch(),
             qPrintable(note));
    // Still the one box from the first, clicked Analyse.
    QCOMPARE(closer.texts.size(), 1);
    QVERIFY(!ui::Analyse(form)->isEnabled());

    // F5 shows the box as a click would.
    QVERIFY(PressF5(form));
    QVERIFY(WaitForReload(reloads, 3));
    QCOMPARE(closer.texts.size(), 2);
    // The box after F5 says the same as the one after the click.
    QCOMPARE(closer.texts.first(), closer.texts.last());
}

void TestWindowReload::changeDuringCommandIsTakenAfter()
{
    TForm1 form;
    Open(form);
    QSignalSpy reloads(&form.Reloader(), &ThemeReloader::Reloaded);
    // The lambda stands in for a long command. It keeps the event loop going for 300 ms, ten times
    // the quiet period, so the change is noticed while the command runs but must wait for its end.
    form.Runner().Run([&] {
        QVERIFY(SaveByRename(Theme(), ClockThemeWithBell()));
        QTest::qWait(300);
        QCOMPARE(reloads.count(), 0);
        QVERIFY(!Shows(ui::TreeView1(form), "Bell"));
    });
    QVERIFY(WaitForReload(reloads));
    QVERIFY(Shows(ui::TreeView1(form), "Bell (rings)"));
}

void TestWindowReload::changeDuringTheReloadIsTakenAfterIt()
{
    TForm1 form;
    Open(form);
    QSignalSpy reloads(&form.Reloader(), &ThemeReloader::Reloaded);
    bool saved = false;
    // Saved again while the reload's own Analyse runs.
    connect(&form.Runner(), &CommandRunner::CommandStarted, this, [&] {
        // Picks the moment between reading and analysing. A finished window has Analyse disabled,
        // so the command that reads the file starts with the button off; the read turns it on, and
        // the next command to start is Analyse. The flag and the count limit this to one save
        // during the first reload.
        if (saved || reloads.count() > 0 || !ui::Analyse(form)->isEnabled())
            return;
        saved = true;
        QVERIFY(SaveInPlace(Theme(), ClockTheme() + ThemeObject("Gong", "0")));
    });
    QVERIFY(SaveByRename(Theme(), ClockThemeWithBell()));
    QVERIFY(WaitForReload(reloads, 2));
    QVERIFY(saved);
    QVERIFY(Shows(ui::TreeView1(form), "Gong"));
    // Bell was only in the first save, which the second one replaced.
    QVERIFY(!Shows(ui::TreeView1(form), "Bell"));
    // Leaves time for a third reload, which must not come.
    QTest::qWait(500);
    QCOMPARE(reloads.count(), 2);
}

void TestWindowReload::editsAreNeverDroppedWithoutAsking()
{
    MessageBoxCloser closer;
    TForm1 form;
    Open(form);
    QSignalSpy reloads(&form.Reloader(), &ThemeReloader::Reloaded);
    THETreeView *tree = ui::TreeView1(form);
    // Edits the node through the model, with no editor open, so that only the finished edit can
    // hold the reload back.
    QVERIFY(tree->model()->setData(Find(tree, "Hand"), "Hand edited"));

    QVERIFY(SaveByRename(Theme(), ClockThemeWithBell()));
    // In place of a reload, status panel 1 tells that the file has changed.
    QTRY_COMPARE_WITH_TIMEOUT(ui::StatusBar1(form)->PanelText(1), ThemeReloader::ChangedNote(),
                              20000);
    QCOMPARE(reloads.count(), 0);
    QVERIFY(Shows(tree, "Hand edited"));

    // F5 asks; the closer keeps the edits.
    QVERIFY(PressF5(form));
    QCOMPARE(closer.texts, QStringList{"The outline holds edits made in place. Read the theme "
                                       "file again and lose them?"});
    QCOMPARE(reloads.count(), 0);
    QVERIFY(Shows(tree, "Hand edited"));

    // From here on the box is answered with Reload instead of being closed.
    closer.SetHook([](QMessageBox &box) { ButtonOf(box, "Reload")->click(); });
    QVERIFY(PressF5(form));
    QVERIFY(WaitForReload(reloads));
    QVERIFY(!Shows(tree, "Hand edited"));
    QVERIFY(Shows(tree, "Bell (rings)"));
    // One question for each F5: the first was declined, the second accepted.
    QCOMPARE(closer.texts.size(), 2);
    // The edits are gone with the read: the next save reloads at once.
    QVERIFY(SaveByRename(Theme(), ClockTheme()));
    QVERIFY(WaitForReload(reloads, 2));
    QCOMPARE(closer.texts.size(), 2);
}

void TestWindowReload::openEditorHoldsTheReloadBack()
{
    TForm1 form;
    Open(form);
    QSignalSpy reloads(&form.Reloader(), &ThemeReloader::Reloaded);
    THETreeView *tree = ui::TreeView1(form);
    const QModelIndex hand = Find(tree, "Hand");
    tree->setCurrentIndex(hand);
    tree->edit(hand);
    QVERIFY(tree->IsEditing());
    QVERIFY(SaveByRename(Theme(), ClockThemeWithBell()));
    // Far longer than the quiet period, so the reload is being held back and is not merely late.
    QTest::qWait(800);
    QCOMPARE(reloads.count(), 0);
    QVERIFY(tree->IsEditing());
    // Given up with Escape: nothing was edited, the reload goes ahead.
    QWidget *editor = QApplication::focusWidget();
    // The focus is in the editor the tree opened; without one there is nothing to send Escape to.
    QVERIFY(editor != nullptr);
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(WaitForReload(reloads));
    QVERIFY(Shows(tree, "Bell (rings)"));
}

namespace {

// Eight top objects, each with four children of two grandchildren; the second top object also
// has two children of one name, which both show the first one's comment. Each grandchild has a
// picture.
QByteArray NestedTheme(const QByteArray &first = {}, const QByteArray &commentOfT1C2G1 = "kept",
                       const QByteArray &left = {})
{
    // The defaults give 8 + 32 + 64 objects and the two Twins, enough rows to scroll. The
    // parameters make the variants: text put in front, another comment for T1C2G1, and the name of
    // a grandchild to leave out.
    QByteArray theme = first;
    for (int t = 0; t < 8; ++t) {
        const QByteArray top = "T" + QByteArray::number(t);
        theme += ThemeObject(top, "0");
        for (int c = 0; c < 4; ++c) {
            const QByteArray child = top + "C" + QByteArray::number(c);
            theme += ThemeObject(child, top);
            for (int g = 0; g < 2; ++g) {
                const QByteArray grand = child + "G" + QByteArray::number(g);
                // The default is empty and equals no name, so nothing is skipped.
                if (grand == left)
                    continue;
                theme += ThemeObject(grand, child, grand == "T1C2G1" ? commentOfT1C2G1 : "",
                                     grand.toLower() + ".bmp");
            }
        }
        // Follows the four children of T1, so both Twins are its last children.
        if (t == 1)
            theme += ThemeObject("Twin", top, "one") + ThemeObject("Twin", top, "two");
    }
    return theme;
}

} // namespace

void TestWindowReload::viewComesBack_data()
{
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<bool>("twin");       // the second Twin selected instead of T1C2G1
    QTest::addColumn<QString>("current"); // "" for no node
    QTest::addColumn<QString>("firstShown");
    QTest::newRow("same bytes") << NestedTheme() << false << "T1C2G1  (kept)"
                                << "T2C0G0 ";
    // The new top object shifts the rows after it, so returning to the old row numbers would
    // select the wrong node.
    QTest::newRow("object added above")
        << NestedTheme(ThemeObject("Above", "0")) << false << "T1C2G1  (kept)"
        << "T2C0G0 ";
    // The node has to be recognised although its displayed text has changed.
    QTest::newRow("selected object's comment edited")
        << NestedTheme({}, "changed") << false << "T1C2G1  (changed)"
        << "T2C0G0 ";
    // With the first shown node gone, its parent T2C0 is expected at the top instead.
    QTest::newRow("first shown object deleted")
        << NestedTheme({}, "kept", "T2C0G0") << false << "T1C2G1  (kept)"
        << "T2C0 ";
    // Both Twins read alike, so the text alone cannot show which one is selected; the test also
    // compares the index.
    QTest::newRow("second of two of one name")
        << NestedTheme(ThemeObject("Above", "0")) << true << "Twin  (one)"
        << "T2C0G0 ";
}

void TestWindowReload::viewComesBack()
{
    QFETCH(QByteArray, saved);
    QFETCH(bool, twin);
    QFETCH(QString, current);
    QFETCH(QString, firstShown);
    WriteFileBytes(Theme(), NestedTheme());
    TForm1 form;
    Open(form);
    QSignalSpy reloads(&form.Reloader(), &ThemeReloader::Reloaded);
    THETreeView *left = ui::TreeView1(form);
    THETreeView *right = ui::ObjectProps(form);

    // Left: two closed, one inside the other; a level-3 node selected; one halfway down first.
    left->collapse(Find(left, "T3C1"));
    left->collapse(Find(left, "T3"));
    // For the twin row the second match is taken, counting from 0.
    left->setCurrentIndex(twin ? Find(left, "Twin", 1) : Find(left, "T1C2G1"));
    left->scrollTo(Find(left, "T2C0G0"), QAbstractItemView::PositionAtTop);
    // Makes sure the scrolling worked before the reload; otherwise the check afterwards would
    // prove nothing.
    QCOMPARE(left->indexAt(QPoint(1, 1)).data().toString(), QString("T2C0G0 "));
    // Right: three opened, an image entry selected.
    for (const char *name : {"T0", "T0C1", "T0C1G1"})
        right->expand(Find(right, name));
    right->setCurrentIndex(Find(right, "IMAGEFILE t0c1g1.bmp"));
    // The trees were changed by calls above, not by mouse or keys, so this is called by hand once
    // the view is as wanted.
    form.Reloader().TreeTouched();

    QVERIFY(SaveByRename(Theme(), saved));
    QVERIFY(WaitForReload(reloads));
    QVERIFY(!left->isExpanded(Find(left, "T3")));
    QVERIFY(!left->isExpanded(Find(left, "T3C1")));
    // T3C0 was never closed itself, only hidden inside T3, and must not come back closed.
    QVERIFY(left->isExpanded(Find(left, "T3C0")));
    QVERIFY(left->isExpanded(Find(left, "T1C2")));
    QCOMPARE(left->currentIndex().data().toString(), current);
    if (twin)
        QCOMPARE(left->currentIndex(), Find(left, "Twin", 1));
    // Retried, since the scroll position may settle only after the Reloaded signal.
    QTRY_COMPARE(left->indexAt(QPoint(1, 1)).data().toString(), firstShown);

    for (const char *name : {"T0", "T0C1", "T0C1G1"})
        QVERIFY2(right->isExpanded(Find(right, name)), name);
    // Nodes that were not opened stay closed, so the reload does not simply expand the whole tree.
    QVERIFY(!right->isExpanded(Find(right, "T0C0")));
    QVERIFY(!right->isExpanded(Find(right, "T1")));
    QCOMPARE(right->currentIndex().data().toString(), QString("IMAGEFILE t0c1g1.bmp"));
}

void TestWindowReload::followFileChangesIsKept()
{
    {
        TForm1 form;
        Open(form);
        QVERIFY(form.Reloader().Following());
        // Starts as true so that a menu without the entry fails the check below.
        bool checked = true;
        // Arranged before the signal is sent, because the menu is handled while the emit is still
        // running; closing it lets the emit return.
        WhenShown([&](QWidget *shown) {
            auto *menu = qobject_cast<QMenu *>(shown);
            QVERIFY(menu != nullptr);
            for (QAction *action : menu->actions()) {
                if (action->text() == "Follow file changes") {
                    action->trigger();
                    checked = action->isChecked();
                }
            }
            menu->close();
        });
        emit ui::TreeView1(form)->customContextMenuRequested(QPoint(5, 5));
        QVERIFY(!checked);
        QVERIFY(!form.Reloader().Following());
    }
    // Read once the window is gone, with a QSettings of its own, to see what reached the file.
    QCOMPARE(QSettings(AppSettings::Path(), QSettings::IniFormat)
                 .value("Window/FollowFileChanges")
                 .toBool(),
             false);

    TForm1 form;
    // A new window takes the setting from the file, before a theme is opened.
    QVERIFY(!form.Reloader().Following());
    Open(form);
    QSignalSpy reloads(&form.Reloader(), &ThemeReloader::Reloaded);
    QVERIFY(SaveByRename(Theme(), ClockThemeWithBell()));
    QTest::qWait(500);
    QCOMPARE(reloads.count(), 0);
    // F5 reloads whatever the setting.
    QVERIFY(PressF5(form));
    QVERIFY(WaitForReload(reloads));
    QVERIFY(Shows(ui::TreeView1(form), "Bell (rings)"));

    // Changed while off: turned on, it is read again.
    QVERIFY(SaveByRename(Theme(), ClockTheme()));
    // Needs no further save: turning it on must find the change already on disk.
    form.Reloader().SetFollowing(true);
    QVERIFY(WaitForReload(reloads, 2));
    QVERIFY(!Shows(ui::TreeView1(form), "Bell"));
    QVERIFY(QSettings(AppSettings::Path(), QSettings::IniFormat)
                .value("Window/FollowFileChanges")
                .toBool());
}

QTEST_MAIN(TestWindowReload)
#include "tst_windowreload.moc"
