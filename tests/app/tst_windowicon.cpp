#include "app/TForm1.h"
#include "app/desktop/ProgramIcon.h"
#include "app/desktop/Version.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

// The window shows the program's own icon: every size the build draws and installs, the
// very same pictures, not the desktop's generic icon.
class TestWindowIcon : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windowHasEverySize();
    void sizesAreTheInstalledPictures_data();
    void sizesAreTheInstalledPictures();

private:
    QTemporaryDir config_;
};

namespace {

const QList<int> kIconSizes = {16, 24, 32, 48, 64, 128, 256};

} // namespace

void TestWindowIcon::initTestCase()
{
    QVERIFY(config_.isValid());
    // Never the real user's settings.
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
}

void TestWindowIcon::windowHasEverySize()
{
    const TForm1 form;
    const QIcon icon = form.windowIcon();
    QVERIFY(!icon.isNull());
    QList<QSize> expected;
    for (const int size : kIconSizes)
        expected << QSize(size, size);
    QList<QSize> sizes = icon.availableSizes();
    std::sort(sizes.begin(), sizes.end(),
              [](const QSize &a, const QSize &b) { return a.width() < b.width(); });
    QCOMPARE(sizes, expected);
}

void TestWindowIcon::sizesAreTheInstalledPictures_data()
{
    QTest::addColumn<int>("size");
    for (const int size : kIconSizes)
        QTest::addRow("%dx%d", size, size) << size;
}

void TestWindowIcon::sizesAreTheInstalledPictures()
{
    QFETCH(int, size);
    const QString name = QStringLiteral("%1x%1/").arg(size) + QLatin1String(kDesktopAppId) + ".png";
    // The file the install puts into the icon theme, as the build drew it, and the one the
    // program carries: the same bytes.
    QFile drawn(QStringLiteral(VL_BINARY_DIR "/data/icons/") + name);
    QVERIFY2(drawn.open(QIODevice::ReadOnly), qPrintable(drawn.fileName()));
    QFile embedded(QStringLiteral(":/icons/") + name);
    QVERIFY2(embedded.open(QIODevice::ReadOnly), qPrintable(embedded.fileName()));
    QVERIFY(embedded.readAll() == drawn.readAll());
    // And the icon shows it at its size, not scaled from another.
    const QPixmap shown = ProgramIcon().pixmap(QSize(size, size));
    QCOMPARE(shown.size(), QSize(size, size));
    QCOMPARE(shown.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
             QImage(embedded.fileName()).convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

QTEST_MAIN(TestWindowIcon)
#include "tst_windowicon.moc"
