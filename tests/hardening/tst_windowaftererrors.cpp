// The window after hostile files, folders and pictures: the error box names the cause,
// nothing that was there is lost, and the next command works.
#include "app/TForm1.h"
#include "app/controls/DirectoryListBox.h"
#include "app/controls/FileListBox.h"
#include "app/controls/TwoPanelStatusBar.h"
#include "app/controls/tree/OutlineModel.h"
#include "app/controls/tree/THETreeView.h"
#include "support/ImmutableFolder.h"
#include "support/MessageBoxCloser.h"
#include "support/OutlineText.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"
#include "support/ThemeSnippets.h"
#include "support/WindowControls.h"
#include "support/WindowFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <QtTest>

#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// Drives the real main window through failures and checks three things each time: which error box
// came up, that files, pictures or outlines survived, and that ordinary work still goes through.
// Each test fills a temporary folder and builds its own TForm1 on it. A MessageBoxCloser records
// the boxes, and its list of texts is the main evidence. The tests share only the two temporary
// folders and the environment variables set before the first of them, so any limit or permission
// changed on the way has to be put back by the test that changed it.
class TestWindowAfterErrors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void themeFileGoneBeforeTheClick_data();
    void themeFileGoneBeforeTheClick();
    void folderVanishesWhileShown();
    void folderOfHundredThousandFiles();
    void hugeLineShownInTheWindow();
    void failedExportKeepsThePreviousFile_data();
    void failedExportKeepsThePreviousFile();
    void exportToADeviceWritesInPlaceAndSaysWhy();
    void outlineLimitReportedAndNextAnalysisWorks();
    void deepOutlineShownExpanded();
    void damagedPicturesKeepTheShownOne_data();
    void damagedPicturesKeepTheShownOne();

private:
    // The default export target, which lies in home_ because HOME points there. The device test
    // sets another path in the workspace.
    QString ExportPath() const { return QDir(home_.path()).filePath("VL Theme Analysis.Txt"); }
    QTemporaryDir home_;
    QTemporaryDir config_;
};

void TestWindowAfterErrors::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, so none of them runs with HOME still
    // pointing at the user's folder.
    QVERIFY(home_.isValid() && config_.isValid());
    // Never the real user's files.
    qputenv("HOME", home_.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
}

void TestWindowAfterErrors::cleanup()
{
    // Override cursors form a stack and one call pops one entry, hence the loop. A failed command
    // can leave its cursor set, and cleanup runs after every data row, also after a failed one.
    while (QGuiApplication::overrideCursor() != nullptr)
        QGuiApplication::restoreOverrideCursor();
}

void TestWindowAfterErrors::themeFileGoneBeforeTheClick_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("removed") << "remove";
    QTest::newRow("replaced by a folder") << "folder";
    QTest::newRow("made unreadable") << "unreadable";
    QTest::newRow("replaced by a named pipe") << "pipe";
}

void TestWindowAfterErrors::themeFileGoneBeforeTheClick()
{
    QFETCH(QString, change);
    // Permission bits do not stop root, so the open would succeed and no box would come. The skip
    // ends this row only.
    if (change == "unreadable" && geteuid() == 0)
        QSKIP("the superuser reads any file");
    QTemporaryDir dir;
    const QString gone = dir.filePath("Gone.INI");
    WriteFileBytes(gone, ThemeObject("Gone", "0"));
    WriteFileBytes(dir.filePath("Kept.INI"), ThemeObject("Kept", "0"));
    TForm1 form;
    form.SetThemeDir(dir.path());
    // Both files must be listed before the change below, so that the click meets an entry whose
    // file is no longer what the list says.
    QCOMPARE(ui::FileListBox1(form)->count(), 2);

    if (change == "remove") {
        QVERIFY(QFile::remove(gone));
    } else if (change == "folder") {
        // The name has to be free first: mkdir fails on an existing path, and so does mkfifo
        // below.
        QVERIFY(QFile::remove(gone));
        QVERIFY(QDir().mkdir(gone));
    } else if (change == "pipe") {
        // Opening a pipe nobody writes to would wait for ever.
        QVERIFY(QFile::remove(gone));
        // Mode 0600 lets the owner read and write, so the refusal must come from the file being a
        // pipe, not from missing rights.
        QCOMPARE(mkfifo(QFile::encodeName(gone).constData(), 0600), 0);
    } else {
        // setPermissions replaces the whole set, so write-only leaves no read bit, while the file
        // still exists under its name.
        QVERIFY(QFile::setPermissions(gone, QFileDevice::WriteOwner));
    }
    MessageBoxCloser closer;
    // True is expected although the read fails: the result tells that the entry was selected, not
    // that the file was read.
    QVERIFY(SelectFile(form, "Gone.INI"));
    QCOMPARE(closer.texts.size(), 1);
    QVERIFY2(closer.texts[0].startsWith("Cannot open file " + gone), qPrintable(closer.texts[0]));
    QCOMPARE(closer.icons[0], QMessageBox::Critical);
    QVERIFY(!ui::Analyse(form)->isEnabled());

    QVERIFY(SelectFile(form, "Kept.INI"));
    QVERIFY(ui::Analyse(form)->isEnabled());
    form.AnalyseClick();
    QCOMPARE(OutlineLines(form.Workspace().ObjectOutline),
             (std::vector<std::string>{"Theme", " Kept"}));
    // The list was not cleared, so a count still at one means that reading and analysing the good
    // file raised no further box.
    QCOMPARE(closer.texts.size(), 1);
}

void TestWindowAfterErrors::folderVanishesWhileShown()
{
    QTemporaryDir dir;
    const QString shown = dir.filePath("Vanishing");
    WriteFileBytes(shown + "/Theme.INI", ThemeObject("Lost", "0"));
    QDir().mkpath(shown + "/Sub");
    WriteFileBytes(dir.filePath("Other/Theme.INI"), ThemeObject("Found", "0"));
    TForm1 form;
    form.SetThemeDir(shown);
    QCOMPARE(ui::FileListBox1(form)->count(), 1);
    // Removed behind the window's back: both lists still hold the entries used below.
    QVERIFY(QDir(shown).removeRecursively());

    MessageBoxCloser closer;
    // The file listed there, and the sub-folder listed there.
    QVERIFY(SelectFile(form, "Theme.INI"));
    const QList<QListWidgetItem *> sub =
        ui::DirectoryListBox1(form)->findItems("Sub", Qt::MatchEndsWith);
    QCOMPARE(sub.size(), 1);
    // Emitting the signal runs the same slots as activating the row by hand, without depending on
    // the row being visible.
    emit ui::DirectoryListBox1(form)->itemActivated(sub.first());
    QCOMPARE(closer.texts.size(), 2);
    QVERIFY2(closer.texts[0].startsWith("Cannot open file " + shown + "/Theme.INI"),
             qPrintable(closer.texts[0]));
    QCOMPARE(closer.texts[1], "Folder does not exist: " + shown + "/Sub");

    // Another folder is shown and analysed as usual.
    form.SetThemeDir(dir.filePath("Other"));
    QVERIFY(ReadAndAnalyse(form, "Theme.INI"));
    QCOMPARE(OutlineLines(form.Workspace().ObjectOutline),
             (std::vector<std::string>{"Theme", " Found"}));
    QCOMPARE(closer.texts.size(), 2);
}

void TestWindowAfterErrors::folderOfHundredThousandFiles()
{
    const int files = 100'000;
    QTemporaryDir dir;
    for (int i = 0; i < files; ++i) {
        // The number is padded to six digits, so 42 gives T000042.INI. The loop ends at
        // T099999.INI, which keeps T999999.INI free for the one file with content and makes the
        // total 100,001.
        QFile file(dir.filePath(QStringLiteral("T%1.INI").arg(i, 6, 10, QLatin1Char('0'))));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    WriteFileBytes(dir.filePath("T999999.INI"), ThemeObject("Last", "0"));
    TForm1 form;
    QElapsedTimer timer;
    timer.start();
    form.SetThemeDir(dir.path());
    // restart returns the time so far and starts again from zero, so the listing is not counted in
    // the second figure logged below.
    const qint64 listMs = timer.restart();
    QCOMPARE(ui::FileListBox1(form)->count(), files + 1);
    QVERIFY(ReadAndAnalyse(form, "T999999.INI"));
    qInfo("%d files listed in %lld ms; the last one read and analysed in %lld ms", files + 1,
          listMs, timer.elapsed());
    // Guards against a stall only, with room for a loaded machine; the figure is logged above.
    QVERIFY(listMs < 60000);
    QCOMPARE(OutlineLines(form.Workspace().ObjectOutline),
             (std::vector<std::string>{"Theme", " Last"}));
}

void TestWindowAfterErrors::hugeLineShownInTheWindow()
{
    const QByteArray name(50 * 1024 * 1024, 'n');
    QTemporaryDir dir;
    // The small object after the huge one shows that reading goes on past the long line: the root
    // must end up with two children.
    WriteFileBytes(dir.filePath("Huge.INI"), ThemeObject(name, "0") + ThemeObject("Small", "0"));
    TForm1 form;
    QVERIFY(ShowOnThemeDir(form, dir.path()));
    MessageBoxCloser closer;
    QElapsedTimer timer;
    timer.start();
    QVERIFY(ReadAndAnalyse(form, "Huge.INI"));
    form.AddPropertiesClick();
    // Paints at once, so the cost of drawing the huge row falls inside the measured time; the
    // short wait then lets queued events run.
    form.repaint();
    QTest::qWait(1);
    qInfo("a 50 MB object name read, analysed and shown in %lld ms", timer.elapsed());
    // Guards against a stall only, with room for a loaded machine; the figure is logged above.
    QVERIFY(timer.elapsed() < 60000);
    QCOMPARE(closer.texts, QStringList());
    const QModelIndex top = ui::TreeView1(form)->model()->index(0, 0);
    QCOMPARE(ui::TreeView1(form)->model()->rowCount(top), 2);
    // The row shows the start of the name; editing gets all of it.
    const QModelIndex huge = ui::TreeView1(form)->model()->index(0, 0, top);
    QCOMPARE(huge.data().toString().size(), OutlineModel::kMaxDisplayedLength);
    // The name is plain ASCII, so its bytes and the characters of the decoded text can be compared
    // by count.
    QCOMPARE(huge.data(Qt::EditRole).toString().size(), name.size());
}

void TestWindowAfterErrors::failedExportKeepsThePreviousFile_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("disk full") << "full";
    QTest::newRow("folder not writable") << "read-only";
}

void TestWindowAfterErrors::failedExportKeepsThePreviousFile()
{
    QFETCH(QString, failure);
    QTemporaryDir dir;
    QByteArray big;
    for (int i = 0; i < 1000; ++i)
        big += ThemeObject("Object" + QByteArray::number(i), "0");
    WriteFileBytes(dir.filePath("Big.INI"), big);
    WriteFileBytes(dir.filePath("Small.INI"), ThemeObject("Small", "0"));
    TForm1 form;
    // An opener that does nothing, so that a successful export starts no program on the desktop.
    form.SetDocumentOpener([](const QString &, const QString &) {});
    form.SetThemeDir(dir.path());
    MessageBoxCloser closer;
    QVERIFY(ReadAndAnalyse(form, "Big.INI"));
    form.ExporttofileClick();
    const QByteArray previous = ReadFileBytes(ExportPath());
    QVERIFY(previous.size() > 4096);

    // The folder cannot take the export now.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Writing past the size limit raises SIGXFSZ, which ends the process by default. Ignored, it
    // lets the write fail with an error that the export can report.
    std::signal(SIGXFSZ, SIG_IGN);
    std::optional<ImmutableFolder> readOnly;
    if (failure == "full") {
        rlimit small = saved;
        // Only the soft limit is lowered. The hard one stays, so an ordinary user may raise the
        // soft limit again afterwards.
        small.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &small);
    } else {
        readOnly.emplace(home_.path());
        if (!readOnly->IsSet())
            QSKIP("this file system cannot mark a folder immutable");
    }
    // Drops the message of the first, successful export, so that the comparison below sees the
    // failure alone.
    closer.texts.clear();
    form.ExporttofileClick();
    // Limit and folder are restored before any check, because a failing QCOMPARE returns at once
    // and would leave them in force.
    setrlimit(RLIMIT_FSIZE, &saved);
    readOnly.reset();
    QCOMPARE(closer.texts, QStringList{"Cannot create file " + ExportPath()});
    QCOMPARE(ui::StatusBar1(form)->PanelText(0), QString("Exporting to File..."));
    QCOMPARE(ReadFileBytes(ExportPath()), previous);
    // Hidden files are counted too, so a temporary file left by the failed export would show up,
    // even under a dotted name.
    QCOMPARE(QDir(home_.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // The next export replaces the file whole: a shorter outline leaves no tail behind.
    QVERIFY(ReadAndAnalyse(form, "Small.INI"));
    form.ExporttofileClick();
    // These are 15 bytes where 11,897 stood before.
    QCOMPARE(ReadFileBytes(ExportPath()), QByteArray("Theme\r\n Small\r\n"));
    QCOMPARE(ui::StatusBar1(form)->PanelText(0), QString("Analysis Exported To File!"));
}

void TestWindowAfterErrors::exportToADeviceWritesInPlaceAndSaysWhy()
{
    QTemporaryDir dir;
    const QString device = FullDevice(dir.path());
    TForm1 form;
    form.SetDocumentOpener([](const QString &, const QString &) {});
    form.Workspace().ExportPath = QFile::encodeName(device).toStdString();
    MessageBoxCloser closer;
    // No theme has been read, but the outline's root line is enough to make the device refuse the
    // write.
    form.ExporttofileClick();
    QCOMPARE(closer.texts, QStringList{"Cannot create file " + device});
    QCOMPARE(ui::StatusBar1(form)->PanelText(0), QString("Exporting to File..."));
    QCOMPARE(ui::StatusBar1(form)->PanelText(1), QString("No space left on device"));
    struct stat info = {};
    // An export that writes a new file and renames it over the target would have left a regular
    // file here.
    QVERIFY(::stat(QFile::encodeName(device).constData(), &info) == 0 && S_ISCHR(info.st_mode));
}

void TestWindowAfterErrors::outlineLimitReportedAndNextAnalysisWorks()
{
    QTemporaryDir dir;
    QByteArray theme;
    for (int i = 0; i < 1000; ++i)
        theme += ThemeObject("X", "0");
    // Objects hang under every node that bears their parent's name, so each of the 1000 Y objects
    // appears under each of the 1000 X nodes: 2000 objects ask for a million nodes.
    for (int i = 0; i < 1000; ++i)
        theme += ThemeObject("Y" + QByteArray::number(i), "X");
    WriteFileBytes(dir.filePath("Grows.INI"), theme);
    WriteFileBytes(dir.filePath("Plain.INI"), ThemeObject("Plain", "0"));
    TForm1 form;
    // 64 << 20 is 67,108,864 bytes, the 64 MB that the message must name. It is set before the
    // analysis that has to run into it.
    form.Workspace().Memory.SetLimit(64 << 20);
    QVERIFY(ShowOnThemeDir(form, dir.path()));
    MessageBoxCloser closer;
    QVERIFY(SelectFile(form, "Grows.INI"));
    QElapsedTimer timer;
    timer.start();
    form.AnalyseClick();
    qInfo("outline limit reached and reported after %lld ms", timer.elapsed());
    QCOMPARE(closer.texts.size(), 1);
    QVERIFY(closer.texts[0].startsWith("The outline needs more than its memory budget of 64 MB"));
    QVERIFY(!ui::Analyse(form)->isEnabled());

    QVERIFY(ReadAndAnalyse(form, "Plain.INI"));
    QCOMPARE(OutlineLines(form.Workspace().ObjectOutline),
             (std::vector<std::string>{"Theme", " Plain"}));
    // Counted in the view's model as well, so rows left over from the abandoned outline would be
    // noticed.
    QCOMPARE(ui::TreeView1(form)->model()->rowCount(ui::TreeView1(form)->model()->index(0, 0)), 1);
    QCOMPARE(closer.texts.size(), 1);
}

void TestWindowAfterErrors::deepOutlineShownExpanded()
{
    const int depth = 50'000;
    QByteArray theme;
    // Builds two separate chains under the root, in which each object names the one before as its
    // parent: A0 has parent 0, A1 has A0, and so on to A49999, then the same for B.
    for (const QByteArray chain : {"A", "B"}) {
        for (int level = 0; level < depth; ++level)
            theme += ThemeObject(chain + QByteArray::number(level),
                                 level == 0 ? "0" : chain + QByteArray::number(level - 1));
    }
    QTemporaryDir dir;
    WriteFileBytes(dir.filePath("Deep.INI"), theme);
    TForm1 form;
    QVERIFY(ShowOnThemeDir(form, dir.path()));
    MessageBoxCloser closer;
    QElapsedTimer timer;
    timer.start();
    QVERIFY(ReadAndAnalyse(form, "Deep.INI"));
    form.AddPropertiesClick();
    ui::ObjectProps(form)->ExpandAll();
    QTest::qWait(1);
    qInfo("two chains of %d analysed and shown expanded in %lld ms", depth, timer.elapsed());
    QCOMPARE(closer.texts, QStringList());

    // Every node is there; the view shows the chains expanded to a depth it can lay out.
    THETreeView &view = *ui::TreeView1(form);
    const int shownLevels = THETreeView::kMaxExpandedLevels;
    QModelIndex index = view.model()->index(0, 0);
    QModelIndex deepestShown;
    int level = 0;
    // Follows the first child down in a loop, as recursion 50,000 deep could exhaust the stack.
    // The root is level 0 and A0 level 1, so the node at level n is A(n-1) and the last one,
    // A49999, is at level 50,000. The node at level shownLevels is itself closed, but visible
    // because its parent is open.
    while (view.model()->rowCount(index) > 0) {
        QCOMPARE(view.isExpanded(index), level < shownLevels);
        if (level == shownLevels)
            deepestShown = index;
        index = view.model()->index(0, 0, index);
        ++level;
    }
    QCOMPARE(level, depth);
    QCOMPARE(index.data().toString(), QString("A%1 ").arg(depth - 1));
    QCOMPARE(deepestShown.data().toString(), QString("A%1 ").arg(shownLevels - 1));
    view.setCurrentIndex(deepestShown);
    view.scrollTo(deepestShown);
    view.viewport()->repaint();

    // "Expand all below" on the top node stays within the same depth.
    view.setFocus();
    view.setCurrentIndex(view.model()->index(0, 0));
    // Starts from a closed tree, so that what is open afterwards comes from the key alone.
    // Collapsing does not alter the model, which keeps deepestShown usable.
    view.collapseAll();
    QTest::keyClick(&view, Qt::Key_Asterisk);
    QTest::qWait(1);
    QVERIFY(view.isExpanded(deepestShown.parent()));
    QVERIFY(!view.isExpanded(deepestShown));
    QCOMPARE(closer.texts, QStringList());
}

void TestWindowAfterErrors::damagedPicturesKeepTheShownOne_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray huge = EncodedPicture({4, 4});
    // A BMP header holds width and height as little-endian 32-bit numbers at offsets 18 and 22.
    // The file claims ten billion pixels but carries data for 16.
    qToLittleEndian<qint32>(100000, huge.data() + 18);
    qToLittleEndian<qint32>(100000, huge.data() + 22);
    QTest::newRow("header claims 100,000 x 100,000") << huge;
    const QByteArray whole = EncodedPicture({64, 64});
    // The file and info headers of a BMP take 54 bytes together, so 30 ends inside them, while the
    // last row stops exactly where the pixels would begin.
    QTest::newRow("cut in the header") << whole.left(30);
    QTest::newRow("cut in the pixels") << whole.left(whole.size() / 2);
    QTest::newRow("header only") << whole.left(54);
}

void TestWindowAfterErrors::damagedPicturesKeepTheShownOne()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    WriteFileBytes(dir.filePath("good.bmp"), EncodedPicture({10, 8}));
    WriteFileBytes(dir.filePath("bad.bmp"), bytes);
    TForm1 form;
    form.SetThemeDir(dir.path());
    vl::OutlineTree &props = form.Workspace().PropertyOutline;
    // The entries are put straight into the property outline, so no theme has to be analysed. A
    // null parent makes them top-level nodes.
    vl::OutlineNode *good = props.AppendChild(nullptr, "IMAGEFILE good.bmp");
    vl::OutlineNode *bad = props.AppendChild(nullptr, "IMAGEFILE bad.bmp");
    ui::ObjectProps(form)->SelectNode(good);
    // The node must be selected first, since the click handler shows the picture of the selected
    // entry.
    form.ObjectPropsClick();
    QCOMPARE(ui::VLImage(form)->pixmap().size(), QSize(10, 8));

    MessageBoxCloser closer;
    QElapsedTimer timer;
    timer.start();
    ui::ObjectProps(form)->SelectNode(bad);
    form.ObjectPropsClick();
    // Tight on purpose: reserving or decoding the size that the header claims would not fit in it.
    QVERIFY(timer.elapsed() < 2000);
    QCOMPARE(closer.texts, QStringList{"Bitmap image is not valid"});
    QCOMPARE(ui::VLImage(form)->pixmap().size(), QSize(10, 8));
    // The label is checked besides its pixmap, since it could be resized for the bad picture even
    // though the old one stays.
    QCOMPARE(ui::VLImage(form)->size(), QSize(10, 8));

    ui::ObjectProps(form)->SelectNode(good);
    form.ObjectPropsClick();
    QCOMPARE(ui::VLImage(form)->pixmap().size(), QSize(10, 8));
    QCOMPARE(closer.texts.size(), 1);
}

// Supplies main with the QApplication that widgets need. The include after it is required because
// a Q_OBJECT class declared in a source file has its moc code compiled there.
QTEST_MAIN(TestWindowAfterErrors)
#include "tst_windowaftererrors.moc"
