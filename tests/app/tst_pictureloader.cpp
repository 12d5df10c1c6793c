/*
 * Checks that pictures load or fail with the expected text, that thumbnails fit a given box, and
 * that image entries turn into the right paths. The tests are table-driven: a data function adds
 * rows under named columns, and Qt Test calls the function of the same name once per row, where
 * QFETCH reads the columns back by name. The files are made in one temporary directory that lives
 * as long as the test object, so rows share it. A regular file may be written again under the same
 * name, but a pipe, folder or link needs a name that is still free there.
 */
#include "app/PictureLoader.h"
#include "app/ThumbnailDecoder.h"
#include "core/analysis/ImageEntry.h"
#include "support/TestPictures.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <sys/stat.h>

// Loading pictures for the preview, and the files that image entries name.
class TestPictureLoader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadsByExtension_data();
    void loadsByExtension();
    void failsWithItsText_data();
    void failsWithItsText();
    void imagePathOfEntry_data();
    void imagePathOfEntry();
    void onlyPicturesGoToTheDesktop_data();
    void onlyPicturesGoToTheDesktop();
    void thumbnailsFitOrSayWhy_data();
    void thumbnailsFitOrSayWhy();

private:
    // Returns the path even if the file could not be opened; the caller then notices it as a load
    // that fails. Opening for writing cuts an existing file to nothing, which lets "huge.bmp"
    // serve two tests. The file is closed when the function returns, so its bytes are written out
    // before the caller loads it.
    QString Write(const QString &name, const QByteArray &bytes);
    QTemporaryDir dir_;
};

void TestPictureLoader::initTestCase()
{
    // Qt Test runs this before the other tests and skips them if it fails, so they can rely on the
    // directory.
    QVERIFY(dir_.isValid());
}

QString TestPictureLoader::Write(const QString &name, const QByteArray &bytes)
{
    const QString path = dir_.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

void TestPictureLoader::loadsByExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    // Width and height differ here and in the next row, so a loader that swapped them would be
    // caught.
    QTest::newRow("bitmap") << "a.bmp" << EncodedPicture({7, 5}, "BMP") << QSize(7, 5);
    QTest::newRow("extension in capitals")
        << "B.BMP" << EncodedPicture({3, 9}, "BMP") << QSize(3, 9);
    QTest::newRow("icon") << "c.ico" << EncodedPicture({16, 16}, "ICO") << QSize(16, 16);
}

void TestPictureLoader::loadsByExtension()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QCOMPARE(PictureLoader::Load(Write(name, bytes)).size(), size);
}

void TestPictureLoader::failsWithItsText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");     // what stands at the path: file, none, pipe, folder
    QTest::addColumn<QByteArray>("bytes"); // the file's
    QTest::addColumn<QString>("error");    // %1 stands for the path

    QByteArray absurd = EncodedPicture({4, 4}, "BMP");
    // In a bitmap file the width stands at byte 18 and the height at byte 22, both as
    // little-endian 32-bit numbers. The header now claims 100000 x 100000 while the pixel data is
    // still that of a 4 x 4 picture.
    qToLittleEndian<qint32>(100000, absurd.data() + 18);
    qToLittleEndian<qint32>(100000, absurd.data() + 22);

    const auto row = [](const char *name, const char *file, const char *kind,
                        const QByteArray &bytes, const char *error) {
        QTest::newRow(name) << QString(file) << QString(kind) << bytes << QString(error);
    };
    row("missing", "missing.bmp", "none", {}, "Cannot open file %1");
    // Nobody writes to it: opening it would wait for ever.
    row("named pipe", "pipe.bmp", "pipe", {}, "Cannot open file %1");
    row("folder", "folder.bmp", "folder", {}, "Cannot open file %1");
    row("unknown extension", "photo.png", "file", EncodedPicture({2, 2}, "PNG"),
        "Unknown picture file extension (.png)");
    // The text puts the extension after a dot, so a name without one shows the dot alone.
    row("no extension", "bmpfile", "file", EncodedPicture({2, 2}, "BMP"),
        "Unknown picture file extension (.)");
    row("damaged", "broken.bmp", "file", "BM not a bitmap at all", "Bitmap image is not valid");
    // The extension picks the format and the content has to match it: a sound PNG under a .bmp
    // name counts as a damaged bitmap.
    row("other format inside", "png.bmp", "file", EncodedPicture({2, 2}, "PNG"),
        "Bitmap image is not valid");
    row("absurd size in header", "huge.bmp", "file", absurd, "Bitmap image is not valid");
    row("metafile", "logo.wmf", "file", "\xd7\xcd\xc6\x9a",
        "Metafile pictures cannot be shown (.wmf)");
}

void TestPictureLoader::failsWithItsText()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const QString path = dir_.filePath(name);
    // The kind "none" matches no branch, so nothing is made and the path stays missing.
    if (kind == "file")
        Write(name, bytes);
    else if (kind == "pipe")
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == "folder")
        QVERIFY(QDir().mkdir(path));
    // The limit catches a load that is slow but returns. One that blocks for good does not reach
    // the check and is ended by Qt Test's own time limit.
    QElapsedTimer timer;
    timer.start();
    try {
        PictureLoader::Load(path);
        // QFAIL records the failure and returns from the function, so a picture that loads by
        // mistake cannot pass as the expected exception.
        QFAIL("loaded");
    } catch (const EPictureError &e) {
        QCOMPARE(QString::fromLocal8Bit(e.what()), error.arg(path));
    }
    QVERIFY(timer.elapsed() < 2000);
}

void TestPictureLoader::imagePathOfEntry_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QString>("path");
    // The file name starts after the first ten characters: nine for IMAGEFILE and one for the
    // separator, whatever that is. "IMAGEFILE button.bmp" leaves "button.bmp"; an entry of just
    // ten characters leaves an empty name, and the path is then the folder with its slash.
    QTest::newRow("plain") << QByteArray("IMAGEFILE button.bmp") << "/themes/CT/button.bmp";
    QTest::newRow("backslash is a separator")
        << QByteArray("IMAGEFILE bmp\\logo.ico") << "/themes/CT/bmp/logo.ico";
    QTest::newRow("any separator character") << QByteArray("IMAGEFILE=a.bmp") << "/themes/CT/a.bmp";
    QTest::newRow("ten characters or fewer") << QByteArray("IMAGEFILE ") << "/themes/CT/";
}

void TestPictureLoader::imagePathOfEntry()
{
    QFETCH(QByteArray, entry);
    QFETCH(QString, path);
    QCOMPARE(vl::ImagePath("/themes/CT", vl::ImageFileName(entry.toStdString())), path);
}

void TestPictureLoader::onlyPicturesGoToTheDesktop_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("picture");
    QTest::newRow("bitmap") << "/t/a.bmp" << true;
    QTest::newRow("capitals") << "/t/A.BMP" << true;
    QTest::newRow("icon") << "/t/bmp/a.ico" << true;
    QTest::newRow("metafiles") << "/t/a.emf" << true;
    // The last extension decides, so "x.bmp.desktop" counts as "desktop". The rows below show that
    // "bmp" as the base name does not count either.
    QTest::newRow("launcher behind a bitmap name") << "/t/x.bmp.desktop" << false;
    QTest::newRow("script") << "/t/bmp.sh" << false;
    QTest::newRow("no extension") << "/t/bmp" << false;
}

void TestPictureLoader::onlyPicturesGoToTheDesktop()
{
    QFETCH(QString, path);
    // QTEST compares the result with the value of the current row in the column "picture".
    QTEST(vl::IsPictureFile(path), "picture");
}

void TestPictureLoader::thumbnailsFitOrSayWhy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");     // file, pipe, or zero (a symlink to /dev/zero)
    QTest::addColumn<QByteArray>("bytes"); // the file's
    QTest::addColumn<QSize>("size");       // of the thumbnail, empty when it fails
    QTest::addColumn<QString>("problem");  // %1 stands for the path

    // 5000 x 5000 passes the preview's limits but not a thumbnail's.
    QByteArray huge = EncodedPicture({4, 4}, "BMP");
    // Width and height again: 25 million pixels by the header, with the data of a 4 x 4 picture
    // behind it.
    qToLittleEndian<qint32>(5000, huge.data() + 18);
    qToLittleEndian<qint32>(5000, huge.data() + 22);
    const QByteArray whole = EncodedPicture({40, 40}, "BMP");

    QTest::newRow("small bitmap kept")
        << "small.bmp"
        << "file" << EncodedPicture({7, 5}, "BMP") << QSize(7, 5) << QString();
    // The box is 16 x 16, and the longer side decides the scale: 64 x 16 shrinks by four to 16 x
    // 4. In the next row 30 x 60 becomes 8 x 16. The 7 x 5 picture above fits already and is not
    // enlarged.
    QTest::newRow("wide, aspect kept")
        << "wide.bmp"
        << "file" << EncodedPicture({64, 16}, "BMP") << QSize(16, 4) << QString();
    QTest::newRow("tall, aspect kept")
        << "tall.bmp"
        << "file" << EncodedPicture({30, 60}, "BMP") << QSize(8, 16) << QString();
    QTest::newRow("icon") << "i.ico"
                          << "file" << EncodedPicture({32, 32}, "ICO") << QSize(16, 16)
                          << QString();
    // A QImage without content reports its size as 0 x 0, not as the invalid size that a default
    // QSize holds, so failing rows spell out QSize(0, 0).
    QTest::newRow("named pipe") << "fifo.bmp"
                                << "pipe" << QByteArray() << QSize(0, 0) << "Cannot open file %1";
    QTest::newRow("symlink to /dev/zero")
        << "zero.bmp"
        << "zero" << QByteArray() << QSize(0, 0) << "Cannot open file %1";
    QTest::newRow("huge header") << "huge.bmp"
                                 << "file" << huge << QSize(0, 0)
                                 << "Picture too large for a thumbnail";
    QTest::newRow("cut short") << "cut.bmp"
                               << "file" << whole.left(whole.size() / 2) << QSize(0, 0)
                               << "Bitmap image is not valid";
    QTest::newRow("not a picture")
        << "text.bmp"
        << "file" << QByteArray("hello") << QSize(0, 0) << "Bitmap image is not valid";
}

void TestPictureLoader::thumbnailsFitOrSayWhy()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(QString, problem);
    const QString path = dir_.filePath(name);
    // The name in the file system's own encoding, needed by mkfifo and by the decoder, which takes
    // the path in both forms.
    const QByteArray bytesPath = QFile::encodeName(path);
    if (kind == "file")
        Write(name, bytes);
    else if (kind == "pipe")
        QCOMPARE(mkfifo(bytesPath.constData(), 0600), 0);
    else if (kind == "zero")
        QVERIFY(QFile::link("/dev/zero", path));
    QElapsedTimer timer;
    timer.start();
    const DecodedThumbnail thumbnail = DecodeThumbnail(path, bytesPath.toStdString(), {16, 16});
    QCOMPARE(thumbnail.image.size(), size);
    // Texts without a %1 bypass arg(), which would log a warning when it finds no place to fill.
    QCOMPARE(thumbnail.problem, problem.contains("%1") ? problem.arg(path) : problem);
    // Holds for failing rows as well, since each kind puts something at the path: the stamp tells
    // that the path exists, not that it could be decoded.
    QVERIFY(thumbnail.stamp.exists);
    // Nothing waits: a pipe with no writer, a device with no end.
    QVERIFY(timer.elapsed() < 5000);
}

// No window system is needed, because QImage works without a GUI application. The test class is
// declared in a source file, so the moc output has to be included after it.
QTEST_GUILESS_MAIN(TestPictureLoader)
#include "tst_pictureloader.moc"
