/*
 * Tests the list of theme problems, first as a dialog filled with fixed problems, then as the main
 * window opens it from the tree's menu or through ShowProblems. The dialog gets a theme path, the
 * problems and a callback that opens a file at a line; a text returned by that callback is shown
 * as a hint. Menus and boxes opened by the window hold up the call that opens them, so a handler
 * is given to WhenShown beforehand, reads what it needs and closes the widget. Results are copied
 * into local variables, because the widget may be gone when the call returns.
 */
#include "app/ProblemsDialog.h"
#include "app/TForm1.h"
#include "app/controls/TwoPanelStatusBar.h"
#include "app/controls/tree/THETreeView.h"
#include "app/desktop/TextEditor.h"
#include "support/TestSupport.h"
#include "support/ThemeSnippets.h"
#include "support/WhenShown.h"
#include "support/WindowControls.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Deliberately not in line order (12, 3, 7, 20), so that a table in line order shows that the
// dialog sorted it. The one-letter messages tell the rows apart after sorting and filtering.
const vl::ThemeProblems kProblems = {
    {12, vl::Severity::Warning, "keyword-case", "b", {}, {}},
    {3, vl::Severity::Note, "picture-case", "c", {}, {}},
    {7, vl::Severity::Error, "missing-parent", "a", {"Hand"}, {}},
    {20, vl::Severity::Error, "missing-picture", "d", {}, {"/t/x.bmp"}},
};

// Reads the model that the view itself uses, so the texts come in the order shown and rows taken
// out by the filter are missing.
QStringList Column(const QTableView *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->model()->rowCount(); ++row)
        texts << table->model()->index(row, column).data().toString();
    return texts;
}

} // namespace

class TestProblemsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tableSortsAndFilters();
    void wholeMessageIsReadable();
    void doubleClickAndEnterOpenTheLine();
    void standInEditorGetsFileAndLine();
    void dialogKeepsItsSize();
    void treeMenuOffersTheReport();
    void reportExplainsTheThemeAsRead();
    void reportKeepsToTheWindowsBudget();

private:
    QTemporaryDir config_;
};

void TestProblemsDialog::initTestCase()
{
    QVERIFY(config_.isValid());
    // Set before the tests create windows or settings, so that configuration looked up through
    // this variable lands in the temporary directory and not in the user's own.
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
}

void TestProblemsDialog::tableSortsAndFilters()
{
    ProblemsDialog dialog("/t/theme.INI", kProblems,
                          [](const QString &, int) { return QString(); });
    QTableView *table = dialog.Table();
    // Lines sort as numbers. Compared as text, "12" and "20" would come before "3".
    QCOMPARE(Column(table, ProblemsDialog::LineColumn), (QStringList{"3", "7", "12", "20"}));
    QCOMPARE(Column(table, ProblemsDialog::MessageColumn).at(1), QString("a"));
    QCOMPARE(Column(table, ProblemsDialog::CodeColumn),
             (QStringList{"picture-case", "missing-parent", "keyword-case", "missing-picture"}));
    QCOMPARE(dialog.Summary()->text(), QString("2 errors, 1 warning, 1 note"));
    // Severities sort by rank, not by their names: alphabetically "note" would stand before
    // "warning".
    table->sortByColumn(ProblemsDialog::SeverityColumn, Qt::AscendingOrder);
    QCOMPARE(Column(table, ProblemsDialog::SeverityColumn),
             (QStringList{"error", "error", "warning", "note"}));
    table->sortByColumn(ProblemsDialog::LineColumn, Qt::DescendingOrder);
    QCOMPARE(Column(table, ProblemsDialog::LineColumn), (QStringList{"20", "12", "7", "3"}));
    // Entry 1 leaves the errors, entry 3 the notes, and entry 0 lifts the filter. The descending
    // order chosen above outlasts the filter, hence 20 before 7.
    dialog.SeverityFilter()->setCurrentIndex(1);
    QCOMPARE(Column(table, ProblemsDialog::LineColumn), (QStringList{"20", "7"}));
    dialog.SeverityFilter()->setCurrentIndex(3);
    QCOMPARE(Column(table, ProblemsDialog::MessageColumn), QStringList{"c"});
    dialog.SeverityFilter()->setCurrentIndex(0);
    QCOMPARE(table->model()->rowCount(), 4);
}

void TestProblemsDialog::wholeMessageIsReadable()
{
    // Far longer than a cell of the table can show, so the full text has to be readable in the
    // details and the tool tip.
    const QString longMessage =
        QString("\"Hand\" names the parent \"Watch\", ").repeated(20) + "end";
    const vl::ThemeProblems problems = {
        {4, vl::Severity::Error, "missing-parent", longMessage, {"Hand"}, {}},
        {9, vl::Severity::Error, "missing-picture", "not found", {}, {"/t/x.bmp"}}};
    ProblemsDialog dialog("/t/theme.INI", problems, [](const QString &, int) { return QString(); });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTableView *table = dialog.Table();
    // The first problem is shown whole below the table, with its code.
    QVERIFY(dialog.Details()->toPlainText().contains(longMessage));
    QVERIFY(dialog.Details()->toPlainText().contains("[missing-parent]"));
    QCOMPARE(table->model()->index(0, ProblemsDialog::MessageColumn).data(Qt::ToolTipRole),
             QVariant(longMessage));
    // This relies on the first row being current when the dialog opens. One step down makes the
    // second problem current, and the details have to follow, including the path kept in the
    // problem's last list.
    QTest::keyClick(table, Qt::Key_Down);
    QVERIFY(dialog.Details()->toPlainText().contains("not found"));
    QVERIFY(dialog.Details()->toPlainText().contains("/t/x.bmp"));
}

void TestProblemsDialog::doubleClickAndEnterOpenTheLine()
{
    QList<std::pair<QString, int>> opened;
    QString failure;
    // The callback captures by reference, so a text stored in failure later is what the next call
    // returns. Empty means that the editor was opened.
    ProblemsDialog dialog("/t/theme.INI", kProblems, [&](const QString &file, int line) {
        opened.append({file, line});
        return failure;
    });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTableView *table = dialog.Table();
    const QRect cell = table->visualRect(table->model()->index(1, ProblemsDialog::MessageColumn));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(opened, (QList<std::pair<QString, int>>{{"/t/theme.INI", 7}}));
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Down);
    failure = "No text editor found";
    QTest::keyClick(table, Qt::Key_Return);
    QCOMPARE(opened.size(), 2);
    QCOMPARE(opened.last().second, 12);
    // A failed opening is reported inside the dialog, which stays open so that the user can go on
    // reading.
    QCOMPARE(dialog.Hint()->text(), failure);
    QVERIFY(dialog.isVisible());
}

// The editor is started directly: every name reaches it as one argument, whatever it holds.
void TestProblemsDialog::standInEditorGetsFileAndLine()
{
    QTemporaryDir bin;
    const QString record = bin.filePath("arguments");
    const QString program = bin.filePath("stand-in-editor");
    // The script writes each argument on a line of its own. A file name split at its blanks would
    // therefore show up as additional lines in the record.
    WriteFileBytes(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                record.toUtf8() + "\"\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // Puts the folder first in the search path, so the command is found by its bare name. The
    // variable belongs to the whole process, which is why the old value is put back at the end.
    qputenv("PATH", bin.path().toLocal8Bit() + ':' + path);
    // Blanks, a semicolon, quotes and a command substitution: a shell would split or run parts of
    // this name, while a direct start hands it over unchanged.
    const QString theme = bin.filePath("a theme; \"quoted\" $(touch x).INI");
    WriteFileBytes(theme, "OBJID A\r\n");
    TextEditor editor(config_.filePath("editor.ini"));
    editor.StoreCommand("stand-in-editor --line %l %f");
    ProblemsDialog dialog(theme, kProblems,
                          [&](const QString &file, int line) { return editor.Open(file, line); });
    dialog.Table()->setFocus();
    QTest::keyClick(dialog.Table(), Qt::Key_Return);
    // The shell creates the record before it has written to it. Existence alone is therefore not
    // enough, and the next line goes on waiting until the content is complete.
    QTRY_VERIFY(QFile::exists(record));
    QTRY_COMPARE(ReadFileBytes(record), "--line\n3\n" + theme.toUtf8() + "\n");
    QVERIFY(!QFile::exists(bin.filePath("x")));
    qputenv("PATH", path);
}

void TestProblemsDialog::dialogKeepsItsSize()
{
    const QString settings = config_.filePath("sizes.ini");
    {
        // The block ends the first dialog's life before the second one is built, so the size can
        // only travel through the settings file. The empty callback does no harm, as no line is
        // opened here.
        ProblemsDialog dialog("/t/theme.INI", kProblems, {}, nullptr, settings);
        dialog.resize(500, 300);
    }
    ProblemsDialog again("/t/theme.INI", kProblems, {}, nullptr, settings);
    QCOMPARE(again.size(), QSize(500, 300));
}

void TestProblemsDialog::treeMenuOffersTheReport()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Starts as true, so the check for false below also proves that the handler ran and read the
    // menu.
    bool enabled = true;
    WhenShown([&](QWidget *shown) {
        auto *menu = qobject_cast<QMenu *>(shown);
        QVERIFY(menu != nullptr);
        QStringList entries;
        for (const QAction *action : menu->actions())
            entries << action->text();
        // The empty text is the separator. The first entry matters most, since the handlers below
        // reach the report as the first action.
        QCOMPARE(entries, (QStringList{"Problems...", "Open at Line", "Find...", "Reload", "",
                                       "Follow file changes", "Text Editor..."}));
        enabled = menu->actions().first()->isEnabled();
        menu->close();
    });
    // Emitting the signal stands in for a right click at that point. No theme is loaded yet, so
    // the report has to be disabled.
    emit ui::TreeView1(form)->customContextMenuRequested(QPoint(5, 5));
    QVERIFY(!enabled);

    const QString theme = fixturePath("check/mixed-line-ends.INI");
    form.FileListBox1DblClick(theme);
    const QString status = ui::StatusBar1(form)->PanelText(0);
    QStringList lines;
    WhenShown([&](QWidget *shown) {
        auto *menu = qobject_cast<QMenu *>(shown);
        QVERIFY(menu != nullptr);
        enabled = menu->actions().first()->isEnabled();
        // Set up inside the menu's handler and before the key press, because that press is what
        // opens the dialog. The lines are copied while the dialog still exists, and reject() then
        // lets the waiting calls return one after the other.
        WhenShown(
            [&](QWidget *dialog) {
                auto *problems = qobject_cast<ProblemsDialog *>(dialog);
                QVERIFY(problems != nullptr);
                lines = Column(problems->Table(), ProblemsDialog::LineColumn);
                problems->reject();
            },
            false);
        // Return triggers the active entry, so the first one is made active before the key is
        // sent.
        menu->setActiveAction(menu->actions().first());
        QTest::keyClick(menu, Qt::Key_Return);
    });
    emit ui::TreeView1(form)->customContextMenuRequested(QPoint(5, 5));
    QVERIFY(enabled);
    QCOMPARE(lines, (QStringList{"7", "9", "11"}));
    // The report runs on its own lists: the window's status and outline are as they were.
    QCOMPARE(ui::StatusBar1(form)->PanelText(0), status);
    QCOMPARE(form.Workspace().ObjectOutline.NodeCount(), 1);
}

void TestProblemsDialog::reportExplainsTheThemeAsRead()
{
    // The report works on the bytes the window read, not on the file again: a file changed
    // or gone since is explained as the outline shows it.
    QTemporaryDir dir;
    const QString theme = dir.filePath("Changed.INI");
    // A copy of the fixture, because the test deletes the file after the window has read it.
    WriteFileBytes(theme, ReadFileBytes(fixturePath("check/mixed-line-ends.INI")));
    TForm1 form;
    form.FileListBox1DblClick(theme);
    QVERIFY(QFile::remove(theme));
    QStringList lines;
    WhenShown(
        [&](QWidget *dialog) {
            auto *problems = qobject_cast<ProblemsDialog *>(dialog);
            QVERIFY(problems != nullptr);
            lines = Column(problems->Table(), ProblemsDialog::LineColumn);
            problems->reject();
        },
        false);
    form.ShowProblems();
    // The same lines as for the fixture itself, although the file no longer exists when the report
    // is made.
    QCOMPARE(lines, (QStringList{"7", "9", "11"}));
}

void TestProblemsDialog::reportKeepsToTheWindowsBudget()
{
    // Four objects "X" at the top and four under "X": a few megabytes of outline, past a
    // budget of 256 KB set for the window (--max-memory), well within the default.
    QTemporaryDir dir;
    const QString theme = dir.filePath("Names.INI");
    QByteArray names;
    for (int i = 0; i < 4; ++i)
        names += ThemeObject("X", "0");
    for (int i = 0; i < 4; ++i)
        names += ThemeObject("X", "X");
    WriteFileBytes(theme, names);
    TForm1 form;
    // 256 * 1024 bytes is the 256 KB that the message names. The limit is set before the theme is
    // loaded, so it already holds for the window when the report is asked for.
    form.Workspace().Memory.SetLimit(256 * 1024);
    form.FileListBox1DblClick(theme);
    QString shown;
    WhenShown(
        [&](QWidget *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            // If another kind of window appears, the placeholder text makes the check below fail
            // and say so, and the window is still closed, so the test does not hang.
            shown = box ? box->text() : QStringLiteral("not a message box");
            dialog->close();
        },
        false);
    form.ShowProblems();
    QVERIFY2(shown.startsWith("The outline needs more than its memory budget of 256 KB"),
             qPrintable(shown));
}

// These tests show widgets, so they need a main function that creates a QApplication.
QTEST_MAIN(TestProblemsDialog)
#include "tst_problemsdialog.moc"
