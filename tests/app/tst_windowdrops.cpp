#include "app/CommandRunner.h"
#include "app/TForm1.h"
#include "app/controls/DirectoryListBox.h"
#include "app/controls/FileListBox.h"
#include "app/controls/tree/THETreeView.h"
#include "support/DragAndDrop.h"
#include "support/TestSupport.h"
#include "support/ThemeSnippets.h"
#include "support/WindowControls.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// Files and folders dropped on the window: a theme file opens as if picked in the file list,
// a folder moves the folder list, anything else is refused, and nothing is taken while a
// command runs.
class TestWindowDrops : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dropsOpenWhatTheyCarry_data();
    void dropsOpenWhatTheyCarry();
    void onlyCopiesAreTaken();
    void dropsAreRefusedWhileCommandRuns();
    void themeNamedInWindows1252DropsByItsBytes();
    void folderNamedInWindows1252OpensByItsBytes();

private:
    QString Path(const QString &relative) const { return home_.filePath(relative); }

    QTemporaryDir home_;
};

void TestWindowDrops::initTestCase()
{
    QVERIFY(home_.isValid());
    // Never the real user's files.
    qputenv("HOME", home_.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home_.path().toLocal8Bit());
    const QByteArray theme = ThemeObject("Clock", "0");
    WriteFileBytes(Path("start/Start.INI"), theme);
    WriteFileBytes(Path("themes/Clock.INI"), theme);
    WriteFileBytes(Path("themes/lower/clock.ini"), theme);
    WriteFileBytes(Path("themes/notes.txt"), "text");
}

void TestWindowDrops::dropsOpenWhatTheyCarry_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("folder"); // of the folder list afterwards
    QTest::addColumn<QString>("file");   // read afterwards; empty when none
    const auto local = [this](const QString &relative) {
        return QUrl::fromLocalFile(Path(relative));
    };
    const QString start = Path("start");
    QTest::newRow("theme file") << QList{local("themes/Clock.INI")} << true << Path("themes")
                                << Path("themes/Clock.INI");
    QTest::newRow("theme file in lower case")
        << QList{local("themes/lower/clock.ini")} << true << Path("themes/lower")
        << Path("themes/lower/clock.ini");
    QTest::newRow("folder") << QList{local("themes/lower")} << true << Path("themes/lower")
                            << QString();
    QTest::newRow("other file") << QList{local("themes/notes.txt")} << false << start << QString();
    QTest::newRow("missing theme file")
        << QList{local("themes/Gone.INI")} << false << start << QString();
    QTest::newRow("two theme files") << QList{local("themes/Clock.INI"), local("start/Start.INI")}
                                     << false << start << QString();
    QTest::newRow("remote theme file")
        << QList{QUrl("https://example.org/Clock.INI")} << false << start << QString();
    QTest::newRow("no file at all") << QList<QUrl>() << false << start << QString();
}

void TestWindowDrops::dropsOpenWhatTheyCarry()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(bool, taken);
    QFETCH(QString, folder);
    QFETCH(QString, file);
    TForm1 form;
    form.SetThemeDir(Path("start"));
    QCOMPARE(DragAndDrop(form, *Carrying(urls)), taken);
    QCOMPARE(QString::fromStdString(ui::DirectoryListBox1(form)->Directory()), folder);
    QCOMPARE(QString::fromStdString(ui::FileListBox1(form)->Directory()), folder);
    // Picked in the file list, so read at once.
    QCOMPARE(ui::FileListBox1(form)->FileName(), file);
    QCOMPARE(form.Workspace().ThemeLines.Count() > 0, !file.isEmpty());
    QCOMPARE(ui::Analyse(form)->isEnabled(), !file.isEmpty());
}

void TestWindowDrops::onlyCopiesAreTaken()
{
    // Taking a move would have the dragging program delete the theme.
    TForm1 form;
    form.SetThemeDir(Path("start"));
    const auto data = Carrying({QUrl::fromLocalFile(Path("themes/Clock.INI"))});
    QVERIFY(!DragAndDrop(form, *data, Qt::MoveAction));
    QCOMPARE(QString::fromStdString(ui::DirectoryListBox1(form)->Directory()), Path("start"));
    QVERIFY(DragAndDrop(form, *data, Qt::MoveAction | Qt::CopyAction | Qt::LinkAction));
}

void TestWindowDrops::dropsAreRefusedWhileCommandRuns()
{
    TForm1 form;
    form.SetThemeDir(Path("start"));
    const auto theme = Carrying({QUrl::fromLocalFile(Path("themes/Clock.INI"))});
    bool taken = true;
    QVERIFY(form.Runner().Run([&] { taken = DragAndDrop(form, *theme); }));
    QVERIFY(!taken);
    QCoreApplication::processEvents();
    QCOMPARE(QString::fromStdString(ui::DirectoryListBox1(form)->Directory()), Path("start"));
    QCOMPARE(form.Workspace().ThemeLines.Count(), 0);
    // Afterwards the window takes it again, over any of its controls.
    QVERIFY(DragAndDrop(form, *theme, Qt::CopyAction, ui::TreeView1(form)->viewport()));
    QCOMPARE(ui::FileListBox1(form)->FileName(), Path("themes/Clock.INI"));
}

void TestWindowDrops::themeNamedInWindows1252DropsByItsBytes()
{
    // "\xe9" alone is not UTF-8: only the address's bytes reach the file.
    QVERIFY(QDir().mkpath(Path("windows")));
    const std::string folder = QFile::encodeName(Path("windows")).toStdString();
    const std::string file = folder + "/Th\xe9me.INI";
    WriteFileBytes(file, ThemeObject("Caf\xe9", "0"));
    TForm1 form;
    form.SetThemeDir(Path("start"));
    const QUrl url =
        QUrl::fromEncoded("file://" + QByteArray::fromStdString(file).toPercentEncoding("/"));
    QVERIFY(DragAndDrop(form, *Carrying({url})));
    QCOMPARE(ui::FileListBox1(form)->FilePath(), file);
    QCOMPARE(form.Workspace().ThemeLines.Count(), 4);
    QVERIFY(ui::Analyse(form)->isEnabled());
    // The temporary folder cannot remove a name that is not text.
    QCOMPARE(::unlink(file.c_str()), 0);
}

void TestWindowDrops::folderNamedInWindows1252OpensByItsBytes()
{
    // A folder whose name is not UTF-8 opens when dropped, and a theme file in it opens.
    const std::string folder = QFile::encodeName(Path("Th\u00e8mes")).toStdString() + "\xe9";
    const std::string file = folder + "/Clock.INI";
    QCOMPARE(::mkdir(folder.c_str(), 0700), 0);
    WriteFileBytes(file, ThemeObject("Clock", "0"));
    TForm1 form;
    form.SetThemeDir(Path("start"));
    const QUrl url =
        QUrl::fromEncoded("file://" + QByteArray::fromStdString(folder).toPercentEncoding("/"));
    QVERIFY(DragAndDrop(form, *Carrying({url})));
    QCOMPARE(ui::DirectoryListBox1(form)->Directory(), folder);
    QCOMPARE(ui::FileListBox1(form)->Directory(), folder);
    QCOMPARE(ui::FileListBox1(form)->count(), 1);
    form.SetThemeDir(Path("start"));
    form.OpenThemeFile(file);
    QCOMPARE(ui::DirectoryListBox1(form)->Directory(), folder);
    QCOMPARE(ui::FileListBox1(form)->FilePath(), file);
    QCOMPARE(form.Workspace().ThemeLines.Count(), 4);
    QVERIFY(ui::Analyse(form)->isEnabled());
    // The temporary folder cannot remove a name that is not text.
    QCOMPARE(::unlink(file.c_str()), 0);
    QCOMPARE(::rmdir(folder.c_str()), 0);
}

QTEST_MAIN(TestWindowDrops)
#include "tst_windowdrops.moc"
