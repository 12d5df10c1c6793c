/*
 * Drives the drive, folder, filter and file list controls against real folders, without the window
 * that links them. Each test starts with an empty temporary folder from init() and fills it
 * itself, and signal spies count what a control reports. Folder paths go between the controls as
 * bytes while the rows show decoded text, so the checks look at both sides.
 */
#include "app/controls/DirectoryListBox.h"
#include "app/controls/DriveComboBox.h"
#include "app/controls/FileListBox.h"
#include "app/controls/FilterComboBox.h"
#include "core/text/AnalysisErrors.h"
#include "core/text/FileNameText.h"

#include "support/ShownFiles.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// The linked file-browser controls: drive, folder list, filter and file list.
class TestFileBrowser : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void filterOffersIniFiles();
    void fileListMatchesMaskIgnoringCase();
    void everyChangeOfCurrentFileClicks();
    void focusAloneClicksNothing();
    void folderListShowsAncestorsAndSubFolders();
    void openingAnEntryChangesFolder();
    void missingFolderFails();
    void folderNamedInWindows1252Opens();
    void driveRemembersItsFolder();

private:
    void Touch(const QString &name);
    QScopedPointer<QTemporaryDir> dir_;
};

// Qt Test calls this before each test function. reset() deletes the previous folder, so files of
// one test cannot appear in the lists of the next.
void TestFileBrowser::init()
{
    dir_.reset(new QTemporaryDir);
    QVERIFY(dir_->isValid());
}

void TestFileBrowser::Touch(const QString &name)
{
    QFile file(dir_->filePath(name));
    // On failure QVERIFY returns from this helper alone: the test is marked as failed, but its
    // caller goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
}

void TestFileBrowser::filterOffersIniFiles()
{
    FilterComboBox filter;
    QCOMPARE(filter.count(), 1);
    QCOMPARE(filter.itemText(0), QString("INI Files"));
    QCOMPARE(filter.Mask(), QString("*.INI"));
}

void TestFileBrowser::fileListMatchesMaskIgnoringCase()
{
    // Three of the six names are expected. notes.txt has another ending, INI lacks the dot of the
    // mask, and .hidden.INI is a hidden file. folder.INI fits the mask but is a folder.
    for (const char *name : {"b.INI", "A.ini", "c.Ini", "notes.txt", "INI", ".hidden.INI"})
        Touch(name);
    QVERIFY(QDir(dir_->path()).mkdir("folder.INI"));
    FileListBox list;
    list.SetMask("*.INI");
    list.SetDirectory(vl::FileNameBytes(dir_->path()));
    QStringList shown;
    for (int row = 0; row < list.count(); ++row)
        shown << list.item(row)->text();
    QCOMPARE(shown, QStringList({"A.ini", "b.INI", "c.Ini"}));
    QCOMPARE(list.selectionMode(), QAbstractItemView::SingleSelection);
}

void TestFileBrowser::everyChangeOfCurrentFileClicks()
{
    Touch("one.INI");
    Touch("two.INI");
    FileListBox list;
    list.SetMask("*.INI");
    // The spy is attached before the list is filled, so a signal sent by the filling would be
    // counted.
    QSignalSpy clicks(&list, &FileListBox::FileClicked);
    list.SetDirectory(vl::FileNameBytes(dir_->path()));
    QCOMPARE(clicks.count(), 0); // filling clicks nothing
    QVERIFY(SelectFile(list, "two.INI"));
    // The rows are sorted, so row 0 is one.INI. A row set in code counts as a click just as a
    // user's choice does.
    list.setCurrentRow(0);
    // The name is not in the list: SelectFile() returns false and the count below stays at 2.
    QVERIFY(!SelectFile(list, "three.INI"));
    QCOMPARE(clicks.count(), 2);
    QCOMPARE(clicks.at(0).first().value<std::string>(),
             vl::FileNameBytes(dir_->filePath("two.INI")));
    QCOMPARE(clicks.at(1).first().value<std::string>(),
             vl::FileNameBytes(dir_->filePath("one.INI")));
    QCOMPARE(list.FileName(), dir_->filePath("one.INI"));
    // Filling the list again, even with the same folder, drops the current row without a signal,
    // which leaves no file name.
    list.SetDirectory(vl::FileNameBytes(dir_->path()));
    QCOMPARE(clicks.count(), 2);
    QVERIFY(list.FileName().isEmpty());
}

// Coming into the list by Tab, or back from a menu, reads no theme: only a click or a key
// chooses one.
void TestFileBrowser::focusAloneClicksNothing()
{
    Touch("one.INI");
    Touch("two.INI");
    QWidget window;
    auto *other = new QLineEdit(&window);
    auto *list = new FileListBox(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(other);
    layout->addWidget(list);
    list->SetMask("*.INI");
    list->SetDirectory(vl::FileNameBytes(dir_->path()));
    window.show();
    // hasFocus() is true only in the active window, so the focus checks below depend on this wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QSignalSpy clicks(list, &FileListBox::FileClicked);
    for (const Qt::FocusReason reason : {Qt::TabFocusReason, Qt::PopupFocusReason}) {
        other->setFocus(Qt::OtherFocusReason);
        list->setFocus(reason);
        QVERIFY(list->hasFocus());
        QCOMPARE(clicks.count(), 0);
        QCOMPARE(list->currentRow(), -1);
    }
    // With no current row, Down lands on the first one, which is one.INI.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.at(0).first().value<std::string>(),
             vl::FileNameBytes(dir_->filePath("one.INI")));
}

void TestFileBrowser::folderListShowsAncestorsAndSubFolders()
{
    QDir(dir_->path()).mkpath("theme/Beta");
    QDir(dir_->path()).mkpath("theme/alpha");
    Touch("theme/file.INI");
    DirectoryListBox folders;
    const QString theme = dir_->filePath("theme");
    folders.SetDirectory(vl::FileNameBytes(theme));
    QCOMPARE(folders.Directory(), vl::FileNameBytes(theme));

    // The number of slashes is the row of the open folder. For /tmp/x/theme it is 3: rows 0 to 3
    // hold "/", tmp, x and theme, and the two sub-folders take rows 4 and 5, which makes 3 + 1 + 2
    // = 6 rows. file.INI adds none.
    const int depth = theme.count(u'/');
    QCOMPARE(folders.count(), depth + 1 + 2);
    QCOMPARE(folders.item(0)->text(), QString("/"));
    QCOMPARE(folders.item(depth)->text().trimmed(), QString("theme"));
    QCOMPARE(folders.currentRow(), depth);
    // alpha comes before Beta although a capital B has the lower character code, so the order
    // ignores case.
    QCOMPARE(folders.item(depth + 1)->text().trimmed(), QString("alpha"));
    QCOMPARE(folders.item(depth + 2)->text().trimmed(), QString("Beta"));
}

void TestFileBrowser::openingAnEntryChangesFolder()
{
    QDir(dir_->path()).mkpath("theme/sub");
    DirectoryListBox folders;
    folders.SetDirectory(vl::FileNameBytes(dir_->filePath("theme")));
    QSignalSpy changes(&folders, &DirectoryListBox::DirectoryChanged);
    // The last row is the only sub-folder, since sub-folders follow the open folder.
    folders.OpenEntry(folders.count() - 1);
    QCOMPARE(folders.Directory(), vl::FileNameBytes(dir_->filePath("theme/sub")));
    // The current row is the open folder and its ancestors stand above it: theme/sub at row n,
    // theme at n - 1, the temporary folder at n - 2.
    folders.OpenEntry(folders.currentRow() - 2); // the grandparent
    QCOMPARE(folders.Directory(), vl::FileNameBytes(dir_->path()));
    QCOMPARE(changes.count(), 2);
    QCOMPARE(changes.last().first().value<std::string>(), vl::FileNameBytes(dir_->path()));
}

void TestFileBrowser::missingFolderFails()
{
    DirectoryListBox folders;
    const std::string before = folders.Directory();
    QSignalSpy changes(&folders, &DirectoryListBox::DirectoryChanged);
    // A change that fails must leave the list as it was: the same folder, and no signal that would
    // send the other controls to a folder that is not there.
    QVERIFY_THROWS_EXCEPTION(vl::EFileError,
                             folders.SetDirectory(vl::FileNameBytes(dir_->filePath("nowhere"))));
    QCOMPARE(folders.Directory(), before);
    QCOMPARE(changes.count(), 0);
}

void TestFileBrowser::folderNamedInWindows1252Opens()
{
    // "\xe9" alone is not UTF-8: the folder is found, shown and listed by its bytes.
    const std::string folder = vl::FileNameBytes(dir_->path()) + "/th\xe9mes";
    const std::string file = folder + "/a.INI";
    // The system call takes the name as bytes. QDir takes a QString, which is encoded again on its
    // way to the disk and would not give the single byte E9.
    QCOMPARE(::mkdir(folder.c_str(), 0700), 0);
    WriteFileBytes(file, "x");
    DirectoryListBox folders;
    folders.SetDirectory(vl::FileNameBytes(dir_->path()));
    // The byte E9 is shown as "é", which is C3 A9 in UTF-8. Matching the end leaves room for
    // blanks before the name in its row.
    const QList<QListWidgetItem *> shown =
        folders.findItems(QString::fromUtf8("th\xc3\xa9mes"), Qt::MatchEndsWith);
    QCOMPARE(shown.size(), 1);
    folders.OpenEntry(folders.row(shown.first()));
    QCOMPARE(folders.Directory(), folder);
    FileListBox list;
    list.SetMask("*.INI");
    // The folder is handed on as bytes. Its shown text, encoded as UTF-8, would name a folder that
    // does not exist.
    list.SetDirectory(folders.Directory());
    QCOMPARE(list.count(), 1);
    QCOMPARE(list.item(0)->text(), QString("a.INI"));
    QSignalSpy clicks(&list, &FileListBox::FileClicked);
    list.setCurrentRow(0);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.first().first().value<std::string>(), file);
    // The temporary folder cannot remove a name that is not text.
    QCOMPARE(::unlink(file.c_str()), 0);
    // rmdir() removes only an empty folder, so the file has to go first.
    QCOMPARE(::rmdir(folder.c_str()), 0);
}

void TestFileBrowser::driveRemembersItsFolder()
{
    DriveComboBox drives;
    QVERIFY(drives.count() >= 1);
    const QString drive = drives.DriveOf(dir_->path());
    QVERIFY(!drive.isEmpty());
    QSignalSpy chosen(&drives, &DriveComboBox::DriveChosen);
    // QComboBox sends activated only when the user chooses, not when code sets the index, so the
    // test sends it itself.
    emit drives.activated(drives.findData(drive));
    QCOMPARE(chosen.last().first().value<std::string>(), vl::FileNameBytes(drive));
    // After this the same drive leads back to the folder last followed instead of to the drive
    // itself.
    drives.FollowDirectory(vl::FileNameBytes(dir_->path()));
    emit drives.activated(drives.findData(drive));
    QCOMPARE(chosen.last().first().value<std::string>(), vl::FileNameBytes(dir_->path()));
}

QTEST_MAIN(TestFileBrowser)
#include "tst_filebrowser.moc"
