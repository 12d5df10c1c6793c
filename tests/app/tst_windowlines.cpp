/*
 * Checks that outline nodes know the file and line they came from, and that the user's text editor
 * opens there. Open copies the worked example into a temporary theme folder and takes the form
 * through reading, analysing and adding properties; Find and TipOf then pick nodes by the start of
 * their text. Editor starts go to a StandInEditor, whose recorded arguments are compared. The
 * editor command lives in a settings file that the tests share, so each test that depends on it
 * stores its own value first.
 */
#include "app/TForm1.h"
#include "app/TextEditorDialog.h"
#include "app/controls/tree/OutlineModel.h"
#include "app/controls/tree/THETreeView.h"
#include "app/desktop/AppSettings.h"
#include "app/desktop/TextEditor.h"
#include "support/MessageBoxCloser.h"
#include "support/StandInEditor.h"
#include "support/TestSupport.h"
#include "support/WhenShown.h"
#include "support/WindowControls.h"
#include "support/WindowFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The node whose text starts with start, in pre-order.
QModelIndex Find(const THETreeView *tree, const QString &start)
{
    const QAbstractItemModel *model = tree->model();
    // The stack starts with the invalid index, which stands for the model's invisible root: its
    // rows are visited but it can't match itself.
    std::vector<QModelIndex> pending{QModelIndex()};
    while (!pending.empty()) {
        const QModelIndex parent = pending.back();
        pending.pop_back();
        if (parent.isValid() && parent.data().toString().startsWith(start))
            return parent;
        // Pushed last row first, so that row 0 is popped next: three children go in as 2, 1, 0 and
        // come out as 0, 1, 2. This keeps the pre-order, which decides the result when several
        // nodes start alike.
        for (int row = model->rowCount(parent) - 1; row >= 0; --row)
            pending.push_back(model->index(row, 0, parent));
    }
    // No match gives an invalid index, whose data is empty.
    return {};
}

// Gives an empty string both for a node without a tool tip and for a missing node.
QString TipOf(const THETreeView *tree, const QString &start)
{
    return Find(tree, start).data(Qt::ToolTipRole).toString();
}

} // namespace

class TestWindowLines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tooltipsNameFileAndLine();
    void openAtLineStartsTheEditor_data();
    void openAtLineStartsTheEditor();
    void textEditorDialogStoresAndTries();

private:
    QString Folder() const { return home_.filePath("Theme"); }
    // Reads the worked example under that name, analyses it and adds its image entries.
    void Open(TForm1 &form, const QString &path);

    QTemporaryDir home_;
};

// The settings path follows from the environment, so this must come before the first use of
// AppSettings::Path() or of a form.
void TestWindowLines::initTestCase()
{
    QVERIFY(home_.isValid());
    qputenv("HOME", home_.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home_.filePath("config").toLocal8Bit());
}

void TestWindowLines::Open(TForm1 &form, const QString &path)
{
    // The file must be there before the window shows the folder and reads it. The window is also
    // made active first, as the key presses in the tests need that.
    WriteFileBytes(path, ReadFileBytes(fixturePath("core/worked-example.INI")));
    QVERIFY(ShowOnThemeDir(form, Folder()));
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.FileListBox1DblClick(path);
    form.AnalyseClick();
    form.AddPropertiesClick();
}

void TestWindowLines::tooltipsNameFileAndLine()
{
    TForm1 form;
    QCOMPARE(TipOf(ui::TreeView1(form), "Theme"), QString());
    const QString theme = Folder() + "/Clock.INI";
    Open(form, theme);
    THETreeView *left = ui::TreeView1(form);
    THETreeView *right = ui::ObjectProps(form);
    QCOMPARE(TipOf(left, "Theme"), theme);
    // The expected numbers are lines of worked-example.INI counted from 1; editing that fixture
    // shifts them here and in the data of openAtLineStartsTheEditor.
    QCOMPARE(TipOf(left, "Clock"), theme + ":2");
    QCOMPARE(TipOf(left, "Hand"), theme + ":10");
    QCOMPARE(TipOf(right, "Hand"), theme + ":10");
    // An image entry has a second line in its tip: the picture's path, resolved against the
    // theme's folder.
    QCOMPARE(TipOf(right, "IMAGEFILE clock.bmp"), theme + ":7\n" + Folder() + "/clock.bmp");

    // Another theme read: the right-hand outline still comes from the first.
    const QString other = Folder() + "/Other.INI";
    WriteFileBytes(other, "OBJECT\r\n\r\nOBJID Bell\r\nPARENTID 0\r\n!OBJECT\r\n");
    form.FileListBox1DblClick(other);
    form.AnalyseClick();
    QCOMPARE(TipOf(left, "Bell"), other + ":3");
    QCOMPARE(TipOf(right, "Bell"), other + ":3");
    // Read but not analysed: the left tree already names Clock.INI, while the right one keeps Bell
    // and must go on naming Other.INI, the file Bell came from.
    form.FileListBox1DblClick(theme);
    QCOMPARE(TipOf(right, "Bell"), other + ":3");
    QCOMPARE(TipOf(left, "Theme"), theme);
}

void TestWindowLines::openAtLineStartsTheEditor_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("right");
    QTest::addColumn<bool>("byMenu");
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("line");
    // A shell would split this name at its spaces and run the touch command in it. The name has to
    // arrive as one unchanged argument, and no file x may appear.
    const QString hostile = "a theme; \"quoted\" $(touch x).INI";
    QTest::newRow("left, menu") << hostile << false << true << "Hand"
                                << "10";
    QTest::newRow("left, Ctrl+E") << hostile << false << false << "Clock"
                                  << "2";
    QTest::newRow("right, menu") << "with spaces.INI" << true << true << "IMAGEFILE hand.bmp"
                                 << "12";
    QTest::newRow("right, Ctrl+E") << hostile << true << false << "IMAGEFILE clock.bmp"
                                   << "7";
    // The root comes from no line: the file opens at its first.
    QTest::newRow("root") << "with spaces.INI" << false << false << "Theme"
                          << "1";
}

void TestWindowLines::openAtLineStartsTheEditor()
{
    QFETCH(QString, name);
    QFETCH(bool, right);
    QFETCH(bool, byMenu);
    QFETCH(QString, node);
    QFETCH(QString, line);
    StandInEditor editor;
    // With the row "left, menu" the editor must be started with --line, 10 and the theme's path:
    // %l becomes the line and %f the file.
    TextEditor(AppSettings::Path()).StoreCommand("stand-in-editor --line %l %f");
    MessageBoxCloser closer; // a preview of a picture that is not there
    TForm1 form;
    const QString theme = Folder() + '/' + name;
    Open(form, theme);
    THETreeView *tree = right ? ui::ObjectProps(form) : ui::TreeView1(form);
    tree->setFocus();
    // The current node decides which line is opened. The point passed with the menu request below
    // does not.
    tree->setCurrentIndex(Find(tree, node));
    if (byMenu) {
        // Set up before the request is emitted, so that the handler is waiting when the menu
        // appears.
        WhenShown([](QWidget *shown) {
            auto *menu = qobject_cast<QMenu *>(shown);
            QVERIFY(menu != nullptr);
            for (QAction *action : menu->actions()) {
                if (action->text() == "Open at Line") {
                    QVERIFY(action->isEnabled());
                    action->trigger();
                }
            }
            menu->close();
        });
        emit tree->customContextMenuRequested(QPoint(5, 5));
    } else {
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(tree, Qt::Key_E, Qt::ControlModifier);
    }
    // The editor is a process of its own and reports some time after the command has returned,
    // hence the long wait.
    QTRY_COMPARE_WITH_TIMEOUT(editor.Arguments(), (QStringList{"--line", line, theme}), 20000);
    // Looked for in the theme's folder and in the test's working directory, since a command could
    // have run in either.
    QVERIFY(!QFile::exists(Folder() + "/x"));
    QVERIFY(!QFile::exists("x"));
    QCOMPARE(ui::StatusBar1(form)->PanelText(1).contains("editor"), false);
}

void TestWindowLines::textEditorDialogStoresAndTries()
{
    StandInEditor editor;
    // A known editor installed: the stand-in under its name.
    QVERIFY(QFile::copy(editor.program, editor.bin.filePath("gedit")));
    TextEditor settings(AppSettings::Path());
    // openAtLineStartsTheEditor leaves its command in the same settings file. It is cleared so
    // that the dialog starts with an empty field.
    settings.StoreCommand(QString());
    TForm1 form;
    const QString theme = Folder() + "/Dialog.INI";
    Open(form, theme);
    ui::TreeView1(form)->setCurrentIndex(Find(ui::TreeView1(form), "Hand"));

    // Set inside the dialog's handler. If that never ran, the checks in it would be skipped
    // without a word; the QVERIFY after the request catches this.
    bool shown = false;
    // The dialog comes from the left tree's menu, for its current node.
    WhenShown([&](QWidget *menu) {
        // Two handlers in turn: the outer one gets the menu, and before triggering the entry it
        // registers the inner one for the dialog that the entry opens.
        WhenShown(
            [&](QWidget *widget) {
                auto *dialog = qobject_cast<TextEditorDialog *>(widget);
                QVERIFY(dialog != nullptr);
                shown = true;
                QVERIFY(TextEditor::InstalledCommands().contains("gedit +%l %f"));
                // With nothing stored, the default shows only as placeholder text and the field
                // itself stays empty.
                QCOMPARE(dialog->CommandField()->placeholderText(),
                         "Default: " + TextEditor::InstalledCommands().first());
                QCOMPARE(dialog->CommandField()->text(), QString());
                // Chosen among the known ones; tried without being kept.
                dialog->KnownEditors()->setCurrentIndex(
                    dialog->KnownEditors()->findText("gedit +%l %f"));
                // QComboBox emits activated only for a choice made by the user, not for
                // setCurrentIndex, so the signal is sent by hand.
                emit dialog->KnownEditors()->activated(dialog->KnownEditors()->currentIndex());
                QCOMPARE(dialog->CommandField()->text(), QString("gedit +%l %f"));
                QCOMPARE(dialog->Check()->text(), QString("Starts gedit"));
                dialog->CommandField()->setText("stand-in-editor --line %l %f");
                dialog->Try();
                QTRY_COMPARE_WITH_TIMEOUT(editor.Arguments(), (QStringList{"--line", "10", theme}),
                                          20000);
                QCOMPARE(settings.StoredCommand(), QString());
                dialog->CommandField()->setText("no-such-editor %f");
                QCOMPARE(dialog->Check()->text(), QString("no-such-editor is not installed"));
                // A command without %l draws a remark but is not refused: accept stores it, as the
                // check after the menu shows.
                dialog->CommandField()->setText("stand-in-editor %f");
                QCOMPARE(dialog->Check()->text(),
                         QString("Without %l the editor opens at the first line"));
                dialog->accept();
            },
            false);
        for (QAction *action : static_cast<QMenu *>(menu)->actions()) {
            if (action->text() == "Text Editor...")
                action->trigger();
        }
    });
    emit ui::TreeView1(form)->customContextMenuRequested(QPoint(5, 5));
    QVERIFY(shown);
    QCOMPARE(settings.StoredCommand(), QString("stand-in-editor %f"));

    // Restore Defaults, then OK: the settings name no editor again.
    TextEditorDialog dialog(settings, theme, 1);
    QCOMPARE(dialog.CommandField()->text(), QString("stand-in-editor %f"));
    dialog.RestoreDefaults();
    QCOMPARE(dialog.Check()->text(),
             QString("Empty: the first installed of the known editors is used"));
    // The empty field is stored as an empty command, which puts the first installed known editor
    // back in use.
    dialog.accept();
    QCOMPARE(settings.StoredCommand(), QString());
}

QTEST_MAIN(TestWindowLines)
#include "tst_windowlines.moc"
