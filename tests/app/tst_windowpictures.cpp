/*
 * Checks how the main form matches the picture entries of a theme to files on disk when letter
 * case, slashes or character encoding differ. One test feeds single entries through preview and
 * opening; the other two run the analyse and property commands on a written theme and read the
 * resulting icons and tooltips. The tests share one temporary folder, filled once before the first
 * of them, and each builds its own form. Message boxes and launched documents are recorded instead
 * of reaching the desktop.
 */
#include "app/TForm1.h"
#include "app/controls/TwoPanelStatusBar.h"
#include "app/controls/tree/OutlineModel.h"
#include "app/controls/tree/THETreeView.h"
#include "app/desktop/DocumentOpener.h"
#include "core/text/FileNameText.h"
#include "support/MessageBoxCloser.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"
#include "support/WindowControls.h"

#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

// Pictures of themes made on Windows: names in another letter case or in Windows-1252.
class TestWindowPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void previewAndEditingFindTheFile_data();
    void previewAndEditingFindTheFile();
    void entriesShowWhereTheirPictureIs();
    void namesNotUtf8ShownReadably();

private:
    QString ThemeDir() const { return home_.filePath("CurrentTheme"); }
    void Select(TForm1 &form, const QByteArray &text);

    QTemporaryDir home_;
};

void TestWindowPictures::initTestCase()
{
    QVERIFY(home_.isValid());
    // Set before a form exists, so that lookups under HOME land in the temporary folder.
    qputenv("HOME", home_.path().toLocal8Bit());
    // The two pictures differ in size, so the size of the preview alone tells which file was
    // loaded.
    WriteFileBytes(ThemeDir() + "/parts/hour.bmp", EncodedPicture({4, 6}));
    WriteFileBytes(ThemeDir() + QString::fromUtf8("/Caf\xc3\xa9.bmp"), EncodedPicture({7, 2}));
}

// Puts the entry straight into the property outline as a top node and selects it, so the click
// handlers can be tried without analysing a theme. The text goes over as raw bytes, which keeps a
// Windows-1252 letter such as \xc9 intact.
void TestWindowPictures::Select(TForm1 &form, const QByteArray &text)
{
    vl::OutlineTree &props = form.Workspace().PropertyOutline;
    ui::ObjectProps(form)->SelectNode(props.AppendChild(nullptr, text.toStdString()));
}

void TestWindowPictures::previewAndEditingFindTheFile_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QSize>("shown");    // empty: nothing shown
    QTest::addColumn<QString>("opened"); // relative to the theme folder; empty: nothing
    QTest::addColumn<QString>("error");  // %1: the theme folder
    QTest::newRow("other case in every component")
        << QByteArray("IMAGEFILE Parts\\Hour.bmp") << QSize(4, 6) << "parts/hour.bmp"
        << "";
    // Two differences at once: \xc9 is a capital É in Windows-1252, while the file on disk has a
    // small é in UTF-8.
    QTest::newRow("Windows-1252 name") << QByteArray("IMAGEFILE CAF\xc9.bmp") << QSize(7, 2)
                                       << QString::fromUtf8("Caf\xc3\xa9.bmp") << "";
    // No file matches in another case either, so the backslash becomes a slash but the capital P
    // stays. The opener is still given that path.
    QTest::newRow("missing: the texts name the path as written")
        << QByteArray("IMAGEFILE Parts\\Second.bmp") << QSize() << "Parts/Second.bmp"
        << "Cannot open file %1/Parts/Second.bmp";
    // parts/hour.bmp would match but for letter case, yet the entry gives no preview, no error and
    // no launch.
    QTest::newRow("capital BMP stays passed over")
        << QByteArray("IMAGEFILE Parts\\Hour.BMP") << QSize() << ""
        << "";
}

void TestWindowPictures::previewAndEditingFindTheFile()
{
    QFETCH(QByteArray, entry);
    QFETCH(QSize, shown);
    QFETCH(QString, opened);
    QFETCH(QString, error);
    TForm1 form;
    QStringList launched;
    // Records the path instead of starting a program.
    form.SetDocumentOpener([&launched](const QString &file, const QString &) { launched << file; });
    form.SetThemeDir(ThemeDir());
    Select(form, entry);
    // Has to exist before the click, since an open message box would hold the test up.
    MessageBoxCloser closer;
    form.ObjectPropsClick();
    // A default QSize is -1 by -1, whereas a label without a picture reports 0 by 0; hence the
    // replacement.
    QCOMPARE(ui::VLImage(form)->pixmap().size(), shown.isValid() ? shown : QSize(0, 0));
    QCOMPARE(closer.texts, error.isEmpty() ? QStringList() : QStringList{error.arg(ThemeDir())});
    form.ObjectPropsMouseDown(Qt::RightButton);
    QCOMPARE(launched, opened.isEmpty() ? QStringList() : QStringList{ThemeDir() + "/" + opened});
}

void TestWindowPictures::entriesShowWhereTheirPictureIs()
{
    const QString theme = ThemeDir() + "/Clock.INI";
    WriteFileBytes(theme, "OBJECT\r\nOBJID Clock\r\nPARENTID 0\r\nIMAGEFILE parts\\hour.bmp\r\n"
                          "IMAGEFILE Parts\\Hour.bmp\r\nIMAGEFILE lost.bmp\r\n!OBJECT\r\n");
    TForm1 form;
    form.SetThemeDir(ThemeDir());
    form.FileListBox1DblClick(theme);
    form.AnalyseClick();
    form.AddPropertiesClick();
    // The count includes lost.bmp, which does not exist.
    QCOMPARE(ui::StatusBar1(form)->PanelText(0), QString("3 Images found!"));
    const OutlineModel &model = ui::ObjectProps(form)->Model();
    // Looks the node up anew on each call, because a plain QModelIndex does not survive the
    // rebuilding of the outline further down.
    const auto clock = [&model] { return model.index(0, 0, model.index(0, 0)); };
    QCOMPARE(model.rowCount(clock()), 3);
    // A picture not found shows the warning icon; one found, its thumbnail (blank until made).
    const auto kind = [](const QVariant &decoration) {
        if (decoration.isNull())
            return "";
        return decoration.typeId() == QMetaType::QIcon ? "warning" : "picture";
    };
    const auto hints = [&](int row) {
        const QModelIndex entry = model.index(row, 0, clock());
        return QStringList{entry.data().toString(), kind(entry.data(Qt::DecorationRole)),
                           entry.data(Qt::ToolTipRole).toString()};
    };
    // The tooltip names the entry's theme line, then where its picture is.
    QCOMPARE(hints(0), (QStringList{"IMAGEFILE lost.bmp", "warning",
                                    theme + ":6\n" + ThemeDir() + "/lost.bmp"}));
    // Written as Parts\Hour.bmp but found as parts/hour.bmp, so the tooltip adds the real path.
    QCOMPARE(hints(1), (QStringList{"IMAGEFILE Parts\\Hour.bmp", "picture",
                                    theme + ":5\n" + ThemeDir() + "/parts/hour.bmp"}));
    // Here the written path is the real one, so the tooltip stops after the theme line.
    QCOMPARE(hints(2), (QStringList{"IMAGEFILE parts\\hour.bmp", "picture", theme + ":4"}));
    QVERIFY(model.index(0, 0).data(Qt::DecorationRole).isNull());

    // A new analysis copies the outline afresh: no entries, no hints.
    form.FileListBox1DblClick(theme);
    form.AnalyseClick();
    QCOMPARE(model.rowCount(clock()), 0);
    form.AddPropertiesClick();
    QCOMPARE(hints(0)[1], QString("warning"));
}

void TestWindowPictures::namesNotUtf8ShownReadably()
{
    // A picture whose name is Windows-1252 bytes ("\xe9" alone is not UTF-8) is named in the
    // hints and the preview's error as those bytes read, not with a replacement mark.
    const std::string folder = vl::FileNameBytes(ThemeDir()) + "/raw";
    // Kept as a std::string, since a QString cannot hold the lone byte \xe9 as it is.
    const std::string picture = folder + "/Raw\xe9.bmp";
    QVERIFY(QDir().mkpath(ThemeDir() + "/raw"));
    WriteFileBytes(folder + "/Raw.INI",
                   QByteArray("OBJECT\r\nOBJID Clock\r\nPARENTID 0\r\nIMAGEFILE RAW\xe9.bmp\r\n"
                              "IMAGEFILE Lost\xe9.bmp\r\n!OBJECT\r\n"));
    // The checks below concern names and paths, so the content need not be an image.
    WriteFileBytes(picture, QByteArray("not a picture"));
    const QString shown = ThemeDir() + "/raw/";
    TForm1 form;
    form.SetThemeDir(ThemeDir());
    form.OpenThemeFile(folder + "/Raw.INI");
    form.AnalyseClick();
    form.AddPropertiesClick();
    const OutlineModel &model = ui::ObjectProps(form)->Model();
    const QModelIndex clock = model.index(0, 0, model.index(0, 0));
    QCOMPARE(model.rowCount(clock), 2);
    QCOMPARE(model.index(0, 0, clock).data(Qt::ToolTipRole).toString(),
             shown + "Raw.INI:5\n" + shown + QString::fromUtf8("Lost\xc3\xa9.bmp"));
    QCOMPARE(model.index(1, 0, clock).data(Qt::ToolTipRole).toString(),
             shown + "Raw.INI:4\n" + shown + QString::fromUtf8("Raw\xc3\xa9.bmp"));
    // The desktop gets the picture by the bytes of its name.
    std::vector<std::string> opened;
    form.SetDocumentOpener(
        [&opened](const std::string &file, const std::string &) { opened.push_back(file); });
    Select(form, "IMAGEFILE RAW\xe9.bmp");
    form.ObjectPropsMouseDown(Qt::RightButton);
    QCOMPARE(opened, std::vector<std::string>{picture});
    // The byte must survive the way through a URL: \xe9 is written as %E9 and decodes to the same
    // single byte, not to the two bytes of UTF-8.
    const QUrl url = DocumentUrl(picture);
    QVERIFY(url.isLocalFile());
    QCOMPARE(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString(),
             picture);
    Select(form, "IMAGEFILE Lost\xe9.bmp");
    MessageBoxCloser closer;
    form.ObjectPropsClick();
    QCOMPARE(closer.texts,
             QStringList{"Cannot open file " + shown + QString::fromUtf8("Lost\xc3\xa9.bmp")});
    // The temporary folder cannot remove a name that is not text.
    QCOMPARE(::unlink(picture.c_str()), 0);
}

QTEST_MAIN(TestWindowPictures)
#include "tst_windowpictures.moc"
