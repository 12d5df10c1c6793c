/*
 * Checks how file names held as raw bytes become text, how folders are listed when a name is not
 * valid UTF-8, and how a path is cleaned without touching the disk. The two table-driven tests
 * take their rows from the function of the same name ending in _data. The two listing tests build
 * real entries in a temporary folder and compare both the shown text and the stored bytes.
 */
#include "core/text/BytePaths.h"
#include "core/text/FileNameText.h"
#include "core/text/FolderFiles.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace vl;

class TestFileNameText : public QObject
{
    Q_OBJECT

private slots:
    void namesAsText_data();
    void namesAsText();
    void folderListsNamesThatAreNotUtf8();
    void subFoldersListedByTheirBytes();
    void cleanPathAsTheToolkitCleansIt_data();
    void cleanPathAsTheToolkitCleansIt();
};

void TestFileNameText::namesAsText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("readable");
    QTest::newRow("plain") << QByteArray("Sample.INI") << "Sample.INI";
    QTest::newRow("UTF-8 letters") << QByteArray("th\xc3\xa9me \xe2\x82\xac.INI")
                                   << QString::fromUtf8("th\xc3\xa9me \xe2\x82\xac.INI");
    QTest::newRow("Windows-1252 byte")
        << QByteArray("th\xe9me.INI") << QString::fromUtf8("th\xc3\xa9me.INI");
    QTest::newRow("Windows-1252 euro and quote")
        << QByteArray("\x80\x93x") << QString::fromUtf8("\xe2\x82\xac\xe2\x80\x9cx");
    // C3 opens a two-byte sequence, but nothing follows it. The byte is then read alone as
    // Windows-1252, giving U+00C3, which is C3 83 in UTF-8.
    QTest::newRow("cut UTF-8 sequence at the end")
        << QByteArray("a\xc3") << QString::fromUtf8("a\xc3\x83");
    // C0 AF would decode to a slash if overlong forms were accepted. Each byte must become a
    // letter of its own instead.
    QTest::newRow("overlong form")
        << QByteArray("\xc0\xaf") << QString::fromUtf8("\xc3\x80\xc2\xaf");
    // ED A0 80 would be the surrogate U+D800, which UTF-8 forbids, so three single characters are
    // expected; the last byte, 80, is the euro sign in Windows-1252.
    QTest::newRow("encoded surrogate")
        << QByteArray("\xed\xa0\x80") << QString::fromUtf8("\xc3\xad\xc2\xa0\xe2\x82\xac");
    QTest::newRow("four-byte letter")
        << QByteArray("\xf0\x9f\x98\x80") << QString::fromUtf8("\xf0\x9f\x98\x80");
    // The fallback works byte by byte: the valid four-byte letter stays whole, and just FF and E9
    // after it are read as Windows-1252.
    QTest::newRow("four-byte letter then stray bytes")
        << QByteArray("\xf0\x9f\x98\x80\xff\xe9")
        << QString::fromUtf8("\xf0\x9f\x98\x80\xc3\xbf\xc3\xa9");
}

void TestFileNameText::namesAsText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, readable);
    QCOMPARE(ReadableFileName(bytes.toStdString()), readable);
    // Through the lossless text form and back, byte for byte.
    const QString lossless = LosslessFileNameText(bytes.toStdString());
    QCOMPARE(QByteArray::fromStdString(FileNameBytes(lossless)), bytes);
    // The two forms may agree only for valid UTF-8. For the lone byte E9 the readable text shows
    // an ordinary letter, so the lossless text has to differ to lead back to that byte.
    QCOMPARE(lossless == readable, bytes.isValidUtf8());
}

void TestFileNameText::folderListsNamesThatAreNotUtf8()
{
    QTemporaryDir dir;
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    for (const char *name : {"b.INI", "th\xe9me.INI", "A.ini", "c.txt", ".hidden.INI"})
        WriteFileBytes(folder + "/" + name, "x");
    // A folder whose name fits the pattern must still be left out, as must the link below whose
    // target is missing; a link to a real file is listed.
    QVERIFY(QDir(dir.path()).mkdir("folder.INI"));
    QVERIFY(QFile::link(dir.filePath("b.INI"), dir.filePath("link.INI")));
    QVERIFY(QFile::link(dir.filePath("gone"), dir.filePath("broken.INI")));
    std::vector<std::string> names;
    QStringList shown;
    for (const ListedFile &file : ListFolderFiles(folder, "*.INI")) {
        names.push_back(file.name);
        shown << file.shownName;
    }
    QCOMPARE(shown,
             QStringList({"A.ini", "b.INI", "link.INI", QString::fromUtf8("th\xc3\xa9me.INI")}));
    // Both lists are filled in step, so the comparison above has already shown that index 3
    // exists.
    QCOMPARE(names[3], std::string("th\xe9me.INI"));
    QVERIFY(ListFolderFiles(folder + "/missing", "*").empty());
}

void TestFileNameText::subFoldersListedByTheirBytes()
{
    QTemporaryDir dir;
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    // The system call takes the name as bytes, so E9 reaches the disk unchanged.
    for (const char *name : {"beta", "th\xe9mes", "Alpha", ".hidden"})
        QCOMPARE(::mkdir((folder + "/" + name).c_str(), 0700), 0);
    WriteFileBytes(folder + "/file", "x");
    QVERIFY(QFile::link(dir.filePath("beta"), dir.filePath("link")));
    QVERIFY(QFile::link(dir.filePath("gone"), dir.filePath("broken")));
    std::vector<std::string> names;
    QStringList shown;
    for (const ListedFile &sub : ListSubFolders(folder)) {
        names.push_back(sub.name);
        shown << sub.shownName;
    }
    QCOMPARE(shown, QStringList({"Alpha", "beta", "link", QString::fromUtf8("th\xc3\xa9mes")}));
    QCOMPARE(names[3], std::string("th\xe9mes"));
    // A missing folder gives an empty list, not an error.
    QVERIFY(ListSubFolders(folder + "/missing").empty());
    // The temporary folder cannot remove a name that is not text.
    QCOMPARE(::rmdir((folder + "/th\xe9mes").c_str()), 0);
}

void TestFileNameText::cleanPathAsTheToolkitCleansIt_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("clean");
    // The expected text is computed by Qt at run time, so these rows follow the Qt in use; the two
    // rows below state theirs outright.
    for (const char *path :
         {"/", "//", "/a/b", "/a/b/", "/a//b", "/a/./b", "/a/../b", "/a/b/..", "a/b", "a/../..",
          "./a", ".", "a/.", "../a/b/../c", "/a/.b/..c/...", ""})
        QTest::newRow(path) << QString(path) << QDir::cleanPath(path);
    // Above the root is the root: the folder list walks up to it.
    QTest::newRow("/../a") << "/../a"
                           << "/a";
    // The first two steps up undo b and a, and the third has nothing left to undo.
    QTest::newRow("/a/b/../../..") << "/a/b/../../.."
                                   << "/";
}

void TestFileNameText::cleanPathAsTheToolkitCleansIt()
{
    QFETCH(QString, path);
    QFETCH(QString, clean);
    QCOMPARE(QString::fromStdString(CleanPath(path.toStdString())), clean);
}

QTEST_APPLESS_MAIN(TestFileNameText)
#include "tst_filenametext.moc"
