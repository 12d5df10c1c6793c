/*
 * Checks that a window's position, size and maximized state survive from one run to the next, and
 * that a place no longer on a screen is dropped. A table tries the pure geometry with invented
 * screens. The other tests save from one form and restore into a fresh one, or write the settings
 * by hand. They share one settings file in a temporary folder, so each writes its own values
 * before it restores.
 */
#include "app/TForm1.h"
#include "app/desktop/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// The window's place between runs: kept in the program's own settings file, put back only
// where it fits a current screen.
class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fitsOntoAScreen_data();
    void fitsOntoAScreen();
    void settingsLiveBesideTheRegistryFile();
    void placeComesBackNextRun();
    void maximizedWindowKeepsItsPlace();
    void placeOffEveryScreenIsNotRestored();

private:
    QString SettingsPath() const { return config_.filePath("window.ini"); }

    QTemporaryDir config_;
};

void TestWindowPlacement::initTestCase()
{
    QVERIFY(config_.isValid());
    // Never the real user's settings.
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
}

void TestWindowPlacement::fitsOntoAScreen_data()
{
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRect>("fitted"); // empty: not restored
    const QRect left(0, 0, 1920, 1040);
    const QRect right(1920, 0, 1280, 1024);
    const QList<QRect> both{left, right};
    QTest::newRow("inside") << QRect(100, 50, 800, 600) << both << QRect(100, 50, 800, 600);
    QTest::newRow("on the second screen")
        << QRect(2000, 100, 700, 500) << both << QRect(2000, 100, 700, 500);
    // The right screen ends at 1920 + 1280 = 3200, so a window 700 wide is moved back to x = 2500.
    QTest::newRow("over the right edge")
        << QRect(3000, 100, 700, 500) << both << QRect(2500, 100, 700, 500);
    QTest::newRow("above the top") << QRect(100, -300, 800, 600) << both << QRect(100, 0, 800, 600);
    // From 1500 to 2100 the window has 420 columns on the left screen and 180 on the right. The
    // left one wins, giving x = 1920 - 600 = 1320.
    QTest::newRow("across both, mostly the first")
        << QRect(1500, 100, 600, 400) << both << QRect(1320, 100, 600, 400);
    // Only 20 columns lie on the left screen, so the right one is chosen and the size is cut to
    // that screen.
    QTest::newRow("larger than its screen")
        << QRect(1900, -50, 1500, 1200) << both << QRect(1920, 0, 1280, 1024);
    // The window starts at x = 2000, past the remaining screen's end at 1920; with no overlap it
    // is not moved over.
    QTest::newRow("screen gone") << QRect(2000, 100, 700, 500) << QList<QRect>{left} << QRect();
    QTest::newRow("nothing stored") << QRect() << both << QRect();
    QTest::newRow("no screen") << QRect(100, 50, 800, 600) << QList<QRect>() << QRect();
}

void TestWindowPlacement::fitsOntoAScreen()
{
    QFETCH(QRect, stored);
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, fitted);
    // An absent result becomes the empty rectangle that the table uses for "not restored".
    QCOMPARE(WindowPlacement::Fitting(stored, screens).value_or(QRect()), fitted);
}

void TestWindowPlacement::settingsLiveBesideTheRegistryFile()
{
    QCOMPARE(WindowPlacement::DefaultSettingsPath(), config_.filePath("vlanalyse/window.ini"));
}

void TestWindowPlacement::placeComesBackNextRun()
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Measured from the screen's usable corner, so that the fitting has no reason to shift it.
    const QRect place(screen.topLeft() + QPoint(30, 20), QSize(500, 400));
    {
        TForm1 form;
        form.move(place.topLeft());
        form.resize(place.size());
        WindowPlacement(SettingsPath()).Save(form);
    }
    TForm1 form;
    WindowPlacement(SettingsPath()).Restore(form);
    QCOMPARE(form.pos(), place.topLeft());
    QCOMPARE(form.size(), place.size());
}

void TestWindowPlacement::maximizedWindowKeepsItsPlace()
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint where = screen.topLeft() + QPoint(40, 30);
    {
        TForm1 form;
        form.move(where);
        // Stores the normal place first. The second Save, made while maximized, must add the state
        // without losing that place.
        WindowPlacement(SettingsPath()).Save(form);
        form.setWindowState(Qt::WindowMaximized);
        WindowPlacement(SettingsPath()).Save(form);
    }
    TForm1 form;
    WindowPlacement(SettingsPath()).Restore(form);
    QVERIFY(form.windowState() & Qt::WindowMaximized);
    // Leaving the maximized state brings out the normal geometry that was restored beneath it.
    form.setWindowState(Qt::WindowNoState);
    QCOMPARE(form.pos(), where);
    QCOMPARE(form.size(), QSize(TForm1::kClientWidth, TForm1::kClientHeight));
}

void TestWindowPlacement::placeOffEveryScreenIsNotRestored()
{
    {
        QSettings settings(SettingsPath(), QSettings::IniFormat);
        // Removes what earlier tests saved, such as the maximized state. The block ends before
        // Restore so that the QSettings destructor has written the file.
        settings.clear();
        settings.setValue("Window/Position", QPoint(-20000, -20000));
        settings.setValue("Window/Size", QSize(500, 400));
    }
    // An untouched form supplies the place and size to expect when nothing is restored.
    TForm1 designed;
    TForm1 form;
    WindowPlacement(SettingsPath()).Restore(form);
    QCOMPARE(form.pos(), designed.pos());
    QCOMPARE(form.size(), designed.size());
    QVERIFY(!(form.windowState() & Qt::WindowMaximized));
}

QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
