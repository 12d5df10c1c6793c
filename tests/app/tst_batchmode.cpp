#include "app/BatchMode.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sstream>

namespace {

std::string WorkedExample()
{
    return fixturePath("core/worked-example.INI").toStdString();
}

const QByteArray kOutline = "Theme\r\n Clock (shows the time)\r\n  Hand \r\n";
const QByteArray kOutlineWithImages = "Theme\r\n Clock (shows the time)\r\n  IMAGEFILE "
                                      "clock.bmp\r\n  Hand \r\n   IMAGEFILE hand.bmp\r\n";

} // namespace

class TestBatchMode : public QObject
{
    Q_OBJECT

private slots:
    void writesOutline_data();
    void writesOutline();
    void errorWritesNothing_data();
    void errorWritesNothing();
};

void TestBatchMode::writesOutline_data()
{
    QTest::addColumn<bool>("properties");
    QTest::addColumn<bool>("toFile");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("outline to standard output") << false << false << kOutline;
    QTest::newRow("outline replaces a file") << false << true << kOutline;
    QTest::newRow("with image entries to standard output") << true << false << kOutlineWithImages;
    QTest::newRow("with image entries to a file") << true << true << kOutlineWithImages;
}

void TestBatchMode::writesOutline()
{
    QFETCH(bool, properties);
    QFETCH(bool, toFile);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString output = dir.filePath("outline.txt");
    WriteFileBytes(output, "an older and much longer outline\r\n");
    BatchOptions options;
    options.themePath = WorkedExample();
    options.properties = properties;
    if (toFile)
        options.outputPath = output.toStdString();
    std::ostringstream out, err;
    QCOMPARE(RunBatch(options, out, err), 0);
    QCOMPARE(err.str(), std::string());
    QCOMPARE(QByteArray::fromStdString(out.str()), toFile ? QByteArray() : bytes);
    QCOMPARE(ReadFileBytes(output),
             toFile ? bytes : QByteArray("an older and much longer outline\r\n"));
}

void TestBatchMode::errorWritesNothing_data()
{
    QTest::addColumn<QByteArray>("theme");
    QTest::addColumn<bool>("properties");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("message");
    const QByteArray usual = "OBJECT\r\nOBJID A\r\nPARENTID 0\r\n!OBJECT\r\n";
    QTest::newRow("missing theme file") << QByteArray() << false << "outline.txt"
                                        << "Cannot open file ";
    QTest::newRow("identifier line at the end") << usual + "OBJID B\r\n"
                                                << false << "outline.txt"
                                                << "List index out of bounds (5)";
    QTest::newRow("comment scan past the end") << usual + "OBJID B\r\nPARENTID 0\r\n"
                                               << false << "outline.txt"
                                               << "List index out of bounds (6)";
    QTest::newRow("image lines past the end")
        << usual + "OBJID B\r\nPARENTID 0\r\nCOMMENTS\r\n!COMMENTS\r\nIMAGEFILE b.bmp\r\n"
        << true << ""
        << "List index out of bounds (9)";
    QTest::newRow("output folder missing") << usual << false << "missing/outline.txt"
                                           << "Cannot create file ";
    QByteArray duplicates;
    for (int i = 0; i < 22; ++i)
        duplicates += "OBJID X\r\nPARENTID 0\r\n";
    duplicates += "OBJID X\r\nPARENTID X\r\n!OBJECT\r\n";
    QTest::newRow("duplicate names past the memory budget")
        << duplicates << false << "outline.txt"
        << "The outline needs more than its memory budget of 64 MB; start vlanalyse with a "
           "larger --max-memory SIZE";
}

void TestBatchMode::errorWritesNothing()
{
    QFETCH(QByteArray, theme);
    QFETCH(bool, properties);
    QFETCH(QString, output);
    QFETCH(QString, message);
    QTemporaryDir dir;
    BatchOptions options;
    options.themePath = dir.filePath("theme.INI").toStdString();
    if (!theme.isEmpty())
        WriteFileBytes(dir.filePath("theme.INI"), theme);
    options.properties = properties;
    options.maxMemory = 64 << 20;
    const QString existing = dir.filePath("outline.txt");
    WriteFileBytes(existing, "previous\r\n");
    if (!output.isEmpty())
        options.outputPath = dir.filePath(output).toStdString();
    std::ostringstream out, err;
    QCOMPARE(RunBatch(options, out, err), 1);
    QVERIFY2(QString::fromStdString(err.str()).startsWith(message), err.str().c_str());
    QVERIFY(err.str().ends_with('\n'));
    QCOMPARE(out.str(), std::string());
    QCOMPARE(ReadFileBytes(existing), QByteArray("previous\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(),
             theme.isEmpty() ? 1 : 2);
}

QTEST_APPLESS_MAIN(TestBatchMode)
#include "tst_batchmode.moc"
