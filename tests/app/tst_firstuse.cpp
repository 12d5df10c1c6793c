/*
 * Runs the main window, and once the command-line program, in the state of a first start: a
 * private home folder, no product settings, and a theme that lacks one picture and one parent
 * object. initTestCase() builds that home once, and init() removes the settings file so that each
 * test looks the folder up anew. OpenAsStarted(), AnalyseWithPictures() and SelectEntry() build on
 * each other and have to be called in that order. The tests then check which message comes as a
 * box, which goes to the status bar, and how often a failure is reported.
 */
#include "app/ProblemsDialog.h"
#include "app/TForm1.h"
#include "app/controls/DirectoryListBox.h"
#include "app/controls/FileListBox.h"
#include "app/controls/TwoPanelStatusBar.h"
#include "app/controls/tree/THETreeView.h"
#include "support/MessageBoxCloser.h"
#include "support/ProgramRun.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"
#include "support/WhenShown.h"
#include "support/WindowControls.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

// A theme as an author has it: unpacked in a folder of its own, on a machine where the
// Vantelle product was never set up, opened from the command line or the menu entry.
class TestFirstUse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void namedThemeOpensWithoutABox();
    void startWithoutThemeKeepsTheBox();
    void picturesComeFromBesideTheTheme();
    void entriesKeepTheirThemesFolder();
    void windowAndCheckListTheSameProblems();
    void closingKeyDoesNotBringTheBoxBack_data();
    void closingKeyDoesNotBringTheBoxBack();
    void failingPictureIsReportedOncePerInput();
    void failureCauseIsNamed_data();
    void failureCauseIsNamed();

private:
    QString ThemeDir() const { return home_.filePath("Downloads/Clockwork theme"); }
    QString Theme() const { return ThemeDir() + "/Clockwork.INI"; }
    // Shows the window as the program does when started with a theme named, and reads it.
    void OpenAsStarted(TForm1 &form);
    // The window's outline analysed, with the image entries added, Clock's entries selected.
    void AnalyseWithPictures(TForm1 &form);
    void SelectEntry(TForm1 &form, const QString &text);

    // Shared by all tests of the class: a file written by one is still there for the next, apart
    // from the settings file that init() removes.
    QTemporaryDir home_;
};

namespace {

// Gives each problem as LINE:CODE, the form CheckRows() also uses, so that the two lists can be
// compared directly.
QStringList ProblemRows(const QTableView *table)
{
    QStringList rows;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        rows << table->model()->index(row, ProblemsDialog::LineColumn).data().toString() + ':' +
                    table->model()->index(row, ProblemsDialog::CodeColumn).data().toString();
    }
    return rows;
}

// "FILE:LINE: SEVERITY: MESSAGE [CODE]" lines as LINE:CODE.
QStringList CheckRows(const QByteArray &report)
{
    QStringList rows;
    // For example "T.INI:5: word: text [missing-picture]" gives "5:missing-picture". Lines of
    // another form, such as the empty one after the last line feed, are passed over.
    const QRegularExpression line(QStringLiteral("^.*:(\\d+): \\w+: .*\\[([a-z-]+)\\]$"));
    for (const QString &text : QString::fromUtf8(report).split(u'\n')) {
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch())
            rows << match.captured(1) + ':' + match.captured(2);
    }
    return rows;
}

} // namespace

void TestFirstUse::initTestCase()
{
    QVERIFY(home_.isValid());
    // Set before the first window is made, so that no test touches the home of the user who runs
    // it.
    qputenv("HOME", home_.path().toLocal8Bit());
    // No Vantelle settings at all: the lookup gives /CurrentTheme, which does not exist.
    qputenv("XDG_CONFIG_HOME", home_.filePath("config").toLocal8Bit());
    // The expected messages rest on this folder being absent, so a machine that has it fails here
    // and not in a later test.
    QVERIFY(!QFileInfo::exists("/CurrentTheme"));
    WriteFileBytes(Theme(), "OBJECT\r\nOBJID Clock\r\nPARENTID 0\r\nIMAGEFILE clock.bmp\r\n"
                            "IMAGEFILE lost.bmp\r\n!OBJECT\r\nOBJECT\r\nOBJID Hand\r\n"
                            "PARENTID Watch\r\n!OBJECT\r\n");
    // lost.bmp is never written. The size of 9 by 4 pixels is how the tests recognise clock.bmp in
    // the preview.
    WriteFileBytes(ThemeDir() + "/clock.bmp", EncodedPicture({9, 4}));
}

void TestFirstUse::init()
{
    // A lookup can leave this file behind, and the next test has to start without it.
    QFile::remove(home_.filePath("config/Vantelle/registry.ini"));
}

void TestFirstUse::OpenAsStarted(TForm1 &form)
{
    // This takes the place of FormCreate(), which reports the missing theme folder in a box.
    // Calling both would bring that box back.
    form.FormCreateForNamedTheme();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.OpenNamedTheme(QFile::encodeName(Theme()).toStdString());
    QCOMPARE(form.Workspace().ThemeFile, QFile::encodeName(Theme()).toStdString());
}

void TestFirstUse::AnalyseWithPictures(TForm1 &form)
{
    form.AnalyseClick();
    form.AddPropertiesClick();
    // Both IMAGEFILE entries are counted, although only clock.bmp is on the disk.
    QCOMPARE(ui::StatusBar1(form)->PanelText(0), QString("2 Images found!"));
}

// Walks the property outline and selects the first node with exactly this text, so
// AnalyseWithPictures() must have added the entries before. QFAIL leaves this helper only; the
// calling test goes on, marked as failed.
void TestFirstUse::SelectEntry(TForm1 &form, const QString &text)
{
    const vl::OutlineTree &props = form.Workspace().PropertyOutline;
    for (vl::OutlineNode *node = props.FirstNode(); node; node = props.NextNode(node)) {
        if (QString::fromLatin1(node->Text()) == text) {
            ui::ObjectProps(form)->SelectNode(node);
            return;
        }
    }
    QFAIL(qPrintable("no entry " + text));
}

void TestFirstUse::namedThemeOpensWithoutABox()
{
    MessageBoxCloser closer;
    TForm1 form;
    OpenAsStarted(form);
    QCOMPARE(closer.texts, QStringList());
    // The message that a plain start shows in a box appears in the second status panel instead.
    QCOMPARE(ui::StatusBar1(form)->PanelText(1), QString("Folder does not exist: /CurrentTheme"));
    QCOMPARE(QString::fromStdString(ui::DirectoryListBox1(form)->Directory()), ThemeDir());
    QVERIFY(ui::Analyse(form)->isEnabled());

    // A folder named at start opens in the folder list.
    TForm1 second;
    // This window is never shown: opening a folder by name does not depend on a visible window.
    second.FormCreateForNamedTheme();
    second.OpenNamedTheme(QFile::encodeName(ThemeDir()).toStdString());
    QCOMPARE(QString::fromStdString(ui::DirectoryListBox1(second)->Directory()), ThemeDir());
    QCOMPARE(closer.texts, QStringList());
}

void TestFirstUse::startWithoutThemeKeepsTheBox()
{
    MessageBoxCloser closer;
    TForm1 form;
    form.FormCreate();
    QCOMPARE(closer.texts, QStringList{"Folder does not exist: /CurrentTheme"});
    QCOMPARE(ui::StatusBar1(form)->PanelText(1), QString());
}

void TestFirstUse::picturesComeFromBesideTheTheme()
{
    TForm1 form;
    QStringList opened;
    form.SetDocumentOpener(
        [&](const QString &file, const QString &folder) { opened << file << folder; });
    OpenAsStarted(form);
    AnalyseWithPictures(form);
    SelectEntry(form, "IMAGEFILE clock.bmp");
    MessageBoxCloser closer;
    form.ObjectPropsClick();
    QCOMPARE(closer.texts, QStringList());
    QCOMPARE(ui::VLImage(form)->pixmap().size(), QSize(9, 4));
    form.ObjectPropsMouseDown(Qt::RightButton);
    // The opener receives the picture's full path and the folder that holds it, here the theme's
    // own folder.
    QCOMPARE(opened, (QStringList{ThemeDir() + "/clock.bmp", ThemeDir()}));

    SelectEntry(form, "IMAGEFILE lost.bmp");
    form.ObjectPropsClick();
    QCOMPARE(closer.texts, QStringList{"Cannot open file " + ThemeDir() + "/lost.bmp"});
    // A picture that cannot be opened leaves the previous one in place, so the size is still that
    // of clock.bmp.
    QCOMPARE(ui::VLImage(form)->pixmap().size(), QSize(9, 4));
    // Only the picture that is not there carries the warning.
    const QModelIndex lost = ui::ObjectProps(form)->currentIndex();
    QVERIFY(!lost.data(Qt::DecorationRole).isNull());
    // The tool tip names the theme line of the entry, 5 for lost.bmp, and below it the path that
    // was tried.
    QCOMPARE(lost.data(Qt::ToolTipRole).toString(), Theme() + ":5\n" + ThemeDir() + "/lost.bmp");
}

// Reading another theme leaves the right-hand outline as it was: its entries still show
// the pictures of the theme they came from.
void TestFirstUse::entriesKeepTheirThemesFolder()
{
    const QString other = home_.filePath("Other/Other.INI");
    WriteFileBytes(other, "OBJECT\r\nOBJID Other\r\nPARENTID 0\r\n!OBJECT\r\n");
    // The same file name with another size: a preview that looked in the newly opened theme's
    // folder would show 2 by 2 pixels instead of 9 by 4.
    WriteFileBytes(home_.filePath("Other/clock.bmp"), EncodedPicture({2, 2}));
    TForm1 form;
    OpenAsStarted(form);
    AnalyseWithPictures(form);
    form.OpenNamedTheme(QFile::encodeName(other).toStdString());
    QCOMPARE(form.Workspace().ThemeFile, QFile::encodeName(other).toStdString());
    SelectEntry(form, "IMAGEFILE clock.bmp");
    form.ObjectPropsClick();
    QCOMPARE(ui::VLImage(form)->pixmap().size(), QSize(9, 4));
}

void TestFirstUse::windowAndCheckListTheSameProblems()
{
    TForm1 form;
    OpenAsStarted(form);
    QStringList shown;
    // Has to be set up before ShowProblems(), because the rows are read while the dialog is up.
    // reject() then closes it, and the list is compared afterwards.
    WhenShown(
        [&shown](QWidget *dialog) {
            auto *problems = qobject_cast<ProblemsDialog *>(dialog);
            QVERIFY(problems != nullptr);
            shown = ProblemRows(problems->Table());
            problems->reject();
        },
        false);
    form.ShowProblems();
    const ProgramResult check =
        RunProgram(QStringLiteral(VL_BINARY_DIR "/vlanalyse"), {"--check", Theme()});
    // The program ends with 1 when the check has problems to list. Its rows must equal the
    // window's in order as well as in content.
    QCOMPARE(check.exitCode, 1);
    QCOMPARE(shown, CheckRows(check.out));
    QCOMPARE(shown, (QStringList{"5:missing-picture", "8:missing-parent"}));
}

void TestFirstUse::closingKeyDoesNotBringTheBoxBack_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

void TestFirstUse::closingKeyDoesNotBringTheBoxBack()
{
    QFETCH(int, key);
    TForm1 form;
    OpenAsStarted(form);
    AnalyseWithPictures(form);
    // Add Properties puts each entry first: lost.bmp comes right below Clock.
    ui::ObjectProps(form)->expandAll();
    SelectEntry(form, "Clock");
    ui::ObjectProps(form)->setFocus();
    int boxes = 0;
    MessageBoxCloser closer;
    // The box takes the key's press and closes; its release reaches the tree afterwards.
    closer.SetHook([&](QMessageBox &) {
        ++boxes;
        // The timer queues the release instead of delivering it inside the hook. The key is copied
        // into the inner function, which runs after the hook has returned.
        QTimer::singleShot(0, ui::ObjectProps(form), [&form, key] {
            QTest::keyRelease(ui::ObjectProps(form), Qt::Key(key));
        });
    });
    // The tree is expanded, so Down goes from Clock to its first child.
    QTest::keyClick(ui::ObjectProps(form), Qt::Key_Down);
    QCOMPARE(ui::ObjectProps(form)->SelectedNode()->Text(), std::string_view("IMAGEFILE lost.bmp"));
    QTRY_COMPARE(boxes, 1);
    // Leaves time for the queued release to reach the tree. If it previewed the entry again, the
    // count would rise to 2.
    QTest::qWait(50);
    QCOMPARE(boxes, 1);
    // The next key of the author's own previews again.
    QTest::keyClick(ui::ObjectProps(form), Qt::Key_Down);
    // The second Down goes from lost.bmp to clock.bmp below it, a picture that opens.
    QCOMPARE(ui::VLImage(form)->pixmap().size(), QSize(9, 4));
}

void TestFirstUse::failingPictureIsReportedOncePerInput()
{
    TForm1 form;
    OpenAsStarted(form);
    AnalyseWithPictures(form);
    SelectEntry(form, "IMAGEFILE lost.bmp");
    MessageBoxCloser closer;
    form.ObjectPropsKeyUp();
    // The entry and its failure are the same as before, so a second key release adds no box.
    form.ObjectPropsKeyUp();
    QCOMPARE(closer.texts.size(), 1);
    // A new click on the tree is a new request.
    const QRect row = ui::ObjectProps(form)->visualRect(ui::ObjectProps(form)->currentIndex());
    // The click falls on the row that is already selected: it is the click, not a change of entry,
    // that brings the report again.
    QTest::mouseClick(ui::ObjectProps(form)->viewport(), Qt::LeftButton, {}, row.center());
    QCOMPARE(closer.texts.size(), 2);
    form.ObjectPropsKeyUp();
    QCOMPARE(closer.texts.size(), 2);
}

// Each row breaks a theme in its own way. "analyses" tells which command fails: Analyse when
// false, Add Properties when true.
void TestFirstUse::failureCauseIsNamed_data()
{
    QTest::addColumn<QByteArray>("theme");
    QTest::addColumn<bool>("analyses");
    QTest::addColumn<QString>("cause"); // the start of status panel 1
    // Lines end with a carriage return and a line feed in a theme. With line feeds alone the six
    // lines count as one, and the message names that range.
    QTest::newRow("line feeds alone")
        << QByteArray("OBJECT\nOBJID A\nPARENTID 0\n!OBJECT\nOBJECT\nOBJID B\n") << false
        << "Line 1: lines 1 to 6 are read as one line";
    QTest::newRow("identifier line last")
        << QByteArray("OBJECT\r\nOBJID A\r\nPARENTID 0\r\n!OBJECT\r\nOBJECT\r\nOBJID B\r\n")
        << false << "Line 6: \"OBJID B\" is the last line the analysis keeps";
    QTest::newRow("pictures of an object cut short")
        << QByteArray("OBJECT\r\nOBJID A\r\nPARENTID 0\r\nCOMMENTS\r\nhi\r\n!COMMENTS\r\n"
                      "IMAGEFILE a.bmp\r\n")
        << true << "Line 2: no \"!OBJECT\" line follows \"OBJID A\"";
}

void TestFirstUse::failureCauseIsNamed()
{
    QFETCH(QByteArray, theme);
    QFETCH(bool, analyses);
    QFETCH(QString, cause);
    const QString path = home_.filePath("Broken/Broken.INI");
    WriteFileBytes(path, theme);
    TForm1 form;
    MessageBoxCloser closer;
    form.OpenNamedTheme(QFile::encodeName(path).toStdString());
    form.AnalyseClick();
    // Only the row whose analysis succeeds goes on to Add Properties. Either way exactly one box
    // is expected in the end.
    if (analyses) {
        QCOMPARE(closer.texts, QStringList());
        form.AddPropertiesClick();
    }
    QCOMPARE(closer.texts.size(), 1);
    // The box keeps its general text; the cause that helps the author stands in the second status
    // panel.
    QVERIFY2(closer.texts.first().startsWith("List index out of bounds"),
             qPrintable(closer.texts.first()));
    const QString said = ui::StatusBar1(form)->PanelText(1);
    QVERIFY2(said.startsWith(cause), qPrintable(said));
}

QTEST_MAIN(TestFirstUse)
#include "tst_firstuse.moc"
