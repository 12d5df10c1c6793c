/*
 * Checks the conversions between an editor's text and a theme file's bytes, the mapping of byte
 * columns back to client columns, the local path of a file URI and the line ends found on disk.
 * Most checks come in pairs: the _data slot fills a table and the slot of the same name runs once
 * per row, fetching the columns by name. A text is written as Windows-1252 when its characters fit
 * and as UTF-8 throughout otherwise, which the utf8 flag records. The disk checks work in
 * temporary folders that go when the slot returns.
 */
#include "app/lsp/document/DiskLineEnds.h"
#include "app/lsp/document/DocumentUri.h"
#include "app/lsp/document/ThemeDocumentSnapshot.h"
#include "app/lsp/document/ThemeText.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace vl::lsp;

// Table columns travel through Qt's meta-type system, so a column type such as the std::string of
// localPaths_data is declared to it.
Q_DECLARE_METATYPE(vl::lsp::PositionEncoding)
Q_DECLARE_METATYPE(std::string)

class TestThemeText : public QObject
{
    Q_OBJECT

private slots:
    void bytesOfTheEditorsText_data();
    void bytesOfTheEditorsText();
    void everyWindows1252Letter();
    void byteColumnsBackToTheClient_data();
    void byteColumnsBackToTheClient();
    void localPaths_data();
    void localPaths();
    void lineEndsOnDisk_data();
    void lineEndsOnDisk();
    void lineEndsOfWhatIsNoFile();
};

void TestThemeText::bytesOfTheEditorsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("ASCII, LF") << "OBJECT\nOBJID=a\n"
                               << QByteArray("OBJECT\r\nOBJID=a\r\n") << false;
    // A lone CR and a CR LF pair are one line end each, so the pair must not grow into CR CR LF.
    QTest::newRow("CR and CR LF") << "a\rb\r\nc" << QByteArray("a\r\nb\r\nc") << false;
    // The length 3 is given because the expected bytes end in NUL, which would otherwise be taken
    // for the literal's end.
    QTest::newRow("Latin-1 letters")
        << QStringLiteral("é\u00FF") + QChar(0) << QByteArray("\xE9\xFF\x00", 3) << false;
    // U+20AC and U+2030 have bytes of their own in the code page, 0x80 and 0x89; U+0081 stands for
    // no letter there and keeps its value.
    QTest::newRow("euro and C1 code") << "€\u0081‰" << QByteArray("\x80\x81\x89") << false;
    // One letter outside the code page switches the whole text, so é becomes C3 A9 here although
    // it would fit in the single byte E9.
    QTest::newRow("a Greek letter: UTF-8, whole")
        << "é\nΩ" << QByteArray("\xC3\xA9\r\n\xCE\xA9") << true;
    QTest::newRow("non-BMP") << "€😀" << QByteArray("\xE2\x82\xAC\xF0\x9F\x98\x80") << true;
    QTest::newRow("lone surrogate as U+FFFD")
        << QString(QChar(0xD800)) << QByteArray("\xEF\xBF\xBD") << true;
    // The literals are split after \x1A because a following b would be read as a further hex digit
    // of the escape.
    QTest::newRow("code 26 kept") << "a\x1A"
                                     "b"
                                  << QByteArray("a\x1A"
                                                "b")
                                  << false;
}

void TestThemeText::bytesOfTheEditorsText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    const TextDocument document(text);
    const ThemeText theme = MakeThemeText(document);
    QCOMPARE(QByteArray::fromStdString(theme.bytes), bytes);
    QCOMPARE(theme.utf8, utf8);
    QCOMPARE(qsizetype(theme.lineStarts.size()), document.LineCount());
    // Each theme line is the editor's line of the same number, in the theme's bytes.
    for (size_t line = 0; line < theme.lineStarts.size(); ++line) {
        const size_t end = line + 1 < theme.lineStarts.size() ? theme.lineStarts[line + 1] - 2
                                                              : theme.bytes.size();
        const std::string_view bytesOfLine =
            std::string_view(theme.bytes)
                .substr(theme.lineStarts[line], end - theme.lineStarts[line]);
        // A lone surrogate was written as U+FFFD, so its bytes cannot decode back to the editor's
        // text.
        if (!text.contains(QChar(0xD800)))
            QCOMPARE(DecodeThemeBytes(bytesOfLine, utf8),
                     document.Line(qsizetype(line)).toString());
    }
}

// Takes each of the 256 byte values to a character and back, through the single-letter lookup and
// through a whole document.
void TestThemeText::everyWindows1252Letter()
{
    // The code page's 0x80 to 0x9F, whatever character the client decoded each byte to.
    for (int byte = 0; byte < 256; ++byte) {
        const std::string one(1, char(byte));
        const QString shown = DecodeThemeBytes(one, false);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(int(Windows1252Byte(shown[0].unicode()).value_or(0)), byte);
        // Bytes 13 and 10 are line ends when they stand in a document, so either one comes back as
        // CR LF instead of itself.
        QCOMPARE(MakeThemeText(TextDocument(shown)).bytes,
                 byte == 13 || byte == 10 ? std::string("\r\n") : one);
    }
    // Fixed values for both ends of the 0x80 to 0x9F range, since a round trip alone would also
    // pass with two letters swapped in both directions.
    QCOMPARE(int(*Windows1252Byte(0x20AC)), 0x80);
    QCOMPARE(int(*Windows1252Byte(0x0178)), 0x9F);
    QVERIFY(!Windows1252Byte(0x0100));
}

void TestThemeText::byteColumnsBackToTheClient_data()
{
    QTest::addColumn<QString>("line");
    // byteColumn counts bytes of the theme's line; utf16 and utf8 are the columns expected for a
    // client counting in that encoding.
    QTest::addColumn<int>("byteColumn");
    QTest::addColumn<int>("utf16");
    QTest::addColumn<int>("utf8");
    // Windows-1252: a byte a character; é is two UTF-8 bytes for a UTF-8 client.
    QTest::newRow("1252, after é") << "éé=Tip" << 2 << 2 << 4;
    // A column beyond the line is held at its end: one character, which is one UTF-16 unit or two
    // UTF-8 bytes.
    QTest::newRow("1252, past the end") << "é" << 50 << 1 << 2;
    // UTF-8 theme: the analysis' bytes are the UTF-8 bytes.
    QTest::newRow("UTF-8, after 😀") << "😀Ω=x" << 4 << 2 << 4;
    // 😀 takes four bytes and two UTF-16 units, Ω two bytes and one unit, so byte 6 is UTF-16
    // column 3.
    QTest::newRow("UTF-8, after Ω") << "😀Ω=x" << 6 << 3 << 6;
    // Byte 5 is the second byte of Ω and goes back to the letter's start, byte 4.
    QTest::newRow("UTF-8, inside Ω") << "😀Ω=x" << 5 << 2 << 4;
}

void TestThemeText::byteColumnsBackToTheClient()
{
    QFETCH(QString, line);
    QFETCH(int, byteColumn);
    QFETCH(int, utf16);
    QFETCH(int, utf8);
    ThemeDocumentSnapshot snapshot;
    // The tested line comes second, so its bytes start at 7 and not 0, and a column counted from
    // the start of the document would show up as wrong.
    snapshot.text.SetText(QStringLiteral("first\r\n") + line);
    snapshot.theme = MakeThemeText(snapshot.text);
    QCOMPARE(snapshot.ClientColumn(1, size_t(byteColumn), PositionEncoding::Utf16), utf16);
    QCOMPARE(snapshot.ClientColumn(1, size_t(byteColumn), PositionEncoding::Utf8), utf8);
}

void TestThemeText::localPaths_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<std::string>("path"); // empty: none
    QTest::newRow("plain") << "file:///home/a/THEME.INI" << std::string("/home/a/THEME.INI");
    // Escapes stand for raw bytes, with hex digits in either case. The lone E9 is not valid UTF-8,
    // which is why paths are compared as std::string and not as QString.
    QTest::newRow("percent") << "file:///a%20b/%C3%A9%e9.ini"
                             << std::string("/a b/\xC3\xA9\xE9.ini");
    QTest::newRow("localhost") << "file://localhost/t.ini" << std::string("/t.ini");
    QTest::newRow("no authority") << "file:/t.ini" << std::string("/t.ini");
    QTest::newRow("scheme case") << "FILE:///t.ini" << std::string("/t.ini");
    QTest::newRow("raw non-ASCII") << "file:///é.ini" << std::string("/\xC3\xA9.ini");
    QTest::newRow("fragment and query") << "file:///t.ini#x?y" << std::string("/t.ini");
    QTest::newRow("other host") << "file://server/t.ini" << std::string();
    // A NUL would end the name early in a system call and reach t.ini instead, so such a URI gives
    // no path.
    QTest::newRow("NUL") << "file:///t.ini%00.png" << std::string();
    QTest::newRow("bad escape") << "file:///t%2" << std::string();
    QTest::newRow("bad hex") << "file:///t%zz" << std::string();
    QTest::newRow("relative") << "file:t.ini" << std::string();
    QTest::newRow("untitled") << "untitled:Untitled-1" << std::string();
}

void TestThemeText::localPaths()
{
    QFETCH(QString, uri);
    QFETCH(std::string, path);
    // No path and an empty path compare alike here, so the rows with an empty string expect a
    // refusal.
    QCOMPARE(LocalPathOf(uri).value_or(std::string()), path);
}

void TestThemeText::lineEndsOnDisk_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("lfLineEnds");
    QTest::addColumn<qint64>("firstLoneLine");
    QTest::newRow("CR LF") << QByteArray("OBJECT\r\nOBJID=a\r\n") << false << qint64(-1);
    QTest::newRow("LF") << QByteArray("OBJECT\nOBJID=a\n") << true << qint64(0);
    QTest::newRow("mixed") << QByteArray("a\r\nb\rc\nd\r\n") << true << qint64(2);
    QTest::newRow("CR alone") << QByteArray("a\rb\r") << false << qint64(-1);
    // The two lone LFs stand after code 26 and do not count, as the theme's text ends there.
    QTest::newRow("LF after code 26") << QByteArray("a\r\n\x1A\nb\n") << false << qint64(-1);
    QTest::newRow("empty") << QByteArray() << false << qint64(-1);
    // A CR LF pair cut between two reads still counts as one.
    QTest::newRow("pair across a read")
        << QByteArray(65535, 'x') + "\r\n" + QByteArray(10, 'y') << false << qint64(-1);
}

void TestThemeText::lineEndsOnDisk()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, lfLineEnds);
    QFETCH(qint64, firstLoneLine);
    QTemporaryDir dir;
    QFile file(dir.filePath("THEME.INI"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing flushes the bytes, so that the reader, which opens the path by itself, finds them.
    file.close();
    const std::optional<DiskLineEnds> ends =
        ReadDiskLineEnds(QFile::encodeName(file.fileName()).toStdString());
    QVERIFY(ends);
    QCOMPARE(ends->HasLfLineEnds(), lfLineEnds);
    QCOMPARE(ends->firstLoneLine, firstLoneLine);
}

void TestThemeText::lineEndsOfWhatIsNoFile()
{
    QTemporaryDir dir;
    QString error;
    QVERIFY(
        !ReadDiskLineEnds(QFile::encodeName(dir.filePath("missing.ini")).toStdString(), &error));
    QVERIFY(!error.isEmpty());
    // A folder exists and can be opened for reading, so it takes a check of the file's type to
    // refuse it.
    QVERIFY(!ReadDiskLineEnds(QFile::encodeName(dir.path()).toStdString(), &error));
    QCOMPARE(error, QStringLiteral("not a regular file"));
    // A named pipe nobody writes to: refused at once rather than waited on.
    const QByteArray fifo = QFile::encodeName(dir.filePath("pipe.ini"));
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!ReadDiskLineEnds(fifo.toStdString(), &error));
    QVERIFY(timer.elapsed() < 2000);
}

// No application object is created, as the slots need no event loop. The moc output is included
// below because the Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(TestThemeText)
#include "tst_themetext.moc"
