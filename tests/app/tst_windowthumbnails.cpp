/*
 * Loads a generated theme with one object and chosen image entries into a real TForm1 and checks
 * what the tree shows beside each entry: a thumbnail, a warning icon, or the blank picture that
 * comes first. ShowEntries drives the form through its handlers, Entry finds the row to look at,
 * and Kind turns its decoration into a word that can be compared. Thumbnails arrive some time
 * after the window is shown, so the tests poll for them with a long timeout. The theme directory
 * is shared by all tests and lives as long as the test object.
 */
#include "app/TForm1.h"
#include "app/controls/tree/OutlineModel.h"
#include "app/controls/tree/THETreeView.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"
#include "support/WindowControls.h"
#include "support/WindowFixture.h"

#include <QDir>
#include <QIcon>
#include <QPixmap>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// The thumbnails beside the image entries of the right-hand tree.
class TestWindowThumbnails : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void entryShowsItsPictureOrWhy_data();
    void entryShowsItsPictureOrWhy();
    void rewrittenPictureIsMadeAgain();
    void pictureMadeOrRemovedLaterIsSeen();

private:
    QString ThemeDir() const { return home_.filePath("CurrentTheme"); }
    // Reads a theme of one object with these entries, analyses it and shows the window.
    void ShowEntries(TForm1 &form, const QByteArray &entries);
    QModelIndex Entry(TForm1 &form, int row) const;

    QTemporaryDir home_;
};

void TestWindowThumbnails::initTestCase()
{
    QVERIFY(home_.isValid());
    // Set before any test constructs a form, so that a home folder looked up through HOME is the
    // temporary one and not that of the person running the tests.
    qputenv("HOME", home_.path().toLocal8Bit());
    QVERIFY(QDir().mkpath(ThemeDir()));
}

// The handlers run in the order a user would click them: the theme must be read before it is
// analysed, and the entries are added to an analysed outline. A failed check in here returns only
// from this helper, so callers go on and must still check what they fetch.
void TestWindowThumbnails::ShowEntries(TForm1 &form, const QByteArray &entries)
{
    const QString theme = ThemeDir() + "/Clock.INI";
    // PARENTID 0 makes Clock a top-level object. The caller's entries go inside its block and must
    // bring their own CR LF, since the closing line follows directly.
    WriteFileBytes(theme, "OBJECT\r\nOBJID Clock\r\nPARENTID 0\r\n" + entries + "!OBJECT\r\n");
    form.SetThemeDir(ThemeDir());
    form.FileListBox1DblClick(theme);
    form.AnalyseClick();
    form.AddPropertiesClick();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    ui::ObjectProps(form)->expandAll();
}

// Walks down from the root row to its first child, the theme's only object, and takes the entry at
// row beneath it. For row 1 that is the object's second entry. The index is invalid when there is
// no such row.
QModelIndex TestWindowThumbnails::Entry(TForm1 &form, int row) const
{
    const OutlineModel &model = ui::ObjectProps(form)->Model();
    return model.index(row, 0, model.index(0, 0, model.index(0, 0)));
}

namespace {

// Tells the states apart by the type held in the variant: nothing, an icon for a warning,
// otherwise a pixmap. Only the centre pixel is tested for transparency, so a picture used with
// this helper must be opaque there. A 64 by 32 thumbnail would give "64x32".
QString Kind(const QVariant &decoration)
{
    if (decoration.isNull())
        return "none";
    if (decoration.typeId() == QMetaType::QIcon)
        return "warning";
    const QPixmap pixmap = decoration.value<QPixmap>();
    const QImage image = pixmap.toImage();
    // The blank stand-in until the thumbnail is made is wholly transparent.
    return image.pixelColor(image.width() / 2, image.height() / 2).alpha() == 0
               ? "blank"
               : QStringLiteral("%1x%2").arg(pixmap.width()).arg(pixmap.height());
}

} // namespace

void TestWindowThumbnails::entryShowsItsPictureOrWhy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind"); // what stands there: file, none or pipe
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("decoration"); // Kind(), with W and H: the aspect of 2 to 1
    QTest::addColumn<QString>("why");        // in the tooltip; %1 stands for the path

    QTest::newRow("picture") << "wide.bmp"
                             << "file" << EncodedPicture({40, 20}) << "WxH"
                             << "";
    QTest::newRow("missing") << "lost.bmp"
                             << "none" << QByteArray() << "warning"
                             << "";
    // Nobody writes to it: a read would wait for ever, and the window with it.
    QTest::newRow("named pipe") << "pipe.bmp"
                                << "pipe" << QByteArray() << "warning"
                                << "Cannot open file %1";
    QTest::newRow("not a picture") << "text.bmp"
                                   << "file" << QByteArray("plain text") << "warning"
                                   << "Bitmap image is not valid";
    QTest::newRow("metafile") << "logo.wmf"
                              << "file" << QByteArray("\xd7\xcd\xc6\x9a") << "warning"
                              << "Metafile pictures cannot be shown (.wmf)";
}

void TestWindowThumbnails::entryShowsItsPictureOrWhy()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, decoration);
    QFETCH(QString, why);
    const QString path = ThemeDir() + "/" + name;
    // The rows share one directory, so a file left by an earlier run of the name must go: the
    // missing row needs it absent, and mkfifo fails on an existing path.
    QFile::remove(path);
    if (kind == "file")
        WriteFileBytes(path, bytes);
    else if (kind == "pipe")
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    TForm1 form;
    ShowEntries(form, "IMAGEFILE " + name.toLatin1() + "\r\n");
    const QModelIndex entry = Entry(form, 0);
    QVERIFY(entry.isValid());
    if (decoration == "WxH") {
        // The wait ends on anything but the blank picture, a warning icon included. The null check
        // and the 2 to 1 shape, from a source of 40 by 20, then settle that it is the right
        // thumbnail.
        QTRY_VERIFY_WITH_TIMEOUT(Kind(entry.data(Qt::DecorationRole)) != "blank", 20000);
        const QPixmap thumbnail = entry.data(Qt::DecorationRole).value<QPixmap>();
        QVERIFY(!thumbnail.isNull());
        QCOMPARE(thumbnail.width(), 2 * thumbnail.height());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(Kind(entry.data(Qt::DecorationRole)), decoration, 20000);
    }
    // The reason must be the last line of the tooltip. The path is filled in only where the text
    // has a %1, because QString::arg warns when there is no place marker. Rows without a reason
    // only check that two error phrases are absent.
    const QString tooltip = entry.data(Qt::ToolTipRole).toString();
    if (!why.isEmpty())
        QVERIFY2(tooltip.endsWith("\n" + (why.contains("%1") ? why.arg(path) : why)),
                 qPrintable(tooltip));
    else
        QVERIFY2(!tooltip.contains("not valid") && !tooltip.contains("Cannot"),
                 qPrintable(tooltip));
    // The window still answers.
    ui::ObjectProps(form)->collapseAll();
    QVERIFY(!ui::ObjectProps(form)->isExpanded(entry.parent()));
}

void TestWindowThumbnails::rewrittenPictureIsMadeAgain()
{
    const QString path = ThemeDir() + "/face.bmp";
    WriteFileBytes(path, EncodedPicture({40, 20}));
    TForm1 form;
    // Two entries name the same file, so a rewrite has to reach both rows and not just the first
    // one drawn.
    ShowEntries(form, "IMAGEFILE face.bmp\r\nIMAGEFILE face.bmp\r\n");
    // Fetches the index anew on each call, so polling never holds on to an old one. An empty
    // result means there is no finished thumbnail yet, which keeps the wait going.
    const auto aspect = [&form, this](int row) {
        const QPixmap thumbnail = Entry(form, row).data(Qt::DecorationRole).value<QPixmap>();
        if (thumbnail.isNull() || Kind(thumbnail) == "blank")
            return QString();
        return thumbnail.width() > thumbnail.height() ? QString("wide") : QString("tall");
    };
    QTRY_COMPARE_WITH_TIMEOUT(aspect(0), QString("wide"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(aspect(1), QString("wide"), 20000);

    // Saved again by the image editor, another size and shape.
    WriteFileBytes(path, EncodedPicture({30, 60}));
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // The first picture was 40 by 20 and the new one is 30 by 60, so a thumbnail kept from before
    // would still read as wide and run into the timeout.
    QTRY_COMPARE_WITH_TIMEOUT(aspect(0), QString("tall"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(aspect(1), QString("tall"), 20000);
}

// The author makes the picture an entry names after Add Properties, then removes it again,
// with the window active beside the image editor: nothing to click for either.
void TestWindowThumbnails::pictureMadeOrRemovedLaterIsSeen()
{
    const QString path = ThemeDir() + "/later.bmp";
    QFile::remove(path);
    TForm1 form;
    ShowEntries(form, "IMAGEFILE later.bmp\r\n");
    QVERIFY(MakeActive(form));
    const auto shown = [&form, this] { return Kind(Entry(form, 0).data(Qt::DecorationRole)); };
    const auto tooltip = [&form, this] { return Entry(form, 0).data(Qt::ToolTipRole).toString(); };
    // Compared at once, without polling: the warning for a file that is not there has to stand as
    // soon as the window is active.
    QCOMPARE(shown(), QString("warning"));
    QVERIFY2(tooltip().endsWith("\n" + path), qPrintable(tooltip()));

    // None of the words none, warning and blank contains an x, so waiting for that letter passes
    // over the blank stage as well as the warning.
    WriteFileBytes(path, EncodedPicture({40, 20}));
    // "WxH": a thumbnail, of the picture's shape.
    QTRY_VERIFY_WITH_TIMEOUT(shown().contains(u'x'), 20000);
    const QPixmap thumbnail = Entry(form, 0).data(Qt::DecorationRole).value<QPixmap>();
    QCOMPARE(thumbnail.width(), 2 * thumbnail.height());
    QVERIFY2(!tooltip().contains(path), qPrintable(tooltip()));

    // Going back to the warning shows that a finished thumbnail is not kept once its file has
    // gone, and the tooltip must name the path again.
    QVERIFY(QFile::remove(path));
    QTRY_COMPARE_WITH_TIMEOUT(shown(), QString("warning"), 20000);
    QVERIFY2(tooltip().endsWith("\n" + path), qPrintable(tooltip()));
}

QTEST_MAIN(TestWindowThumbnails)
#include "tst_windowthumbnails.moc"
