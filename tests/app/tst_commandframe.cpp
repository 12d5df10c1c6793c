/*
 * Tests the screen cursor's owner and the throttled event pump against a real QGuiApplication. The
 * cursor tests read Qt's stack of override cursors, which belongs to the application and outlives
 * a single test row. A ScreenCursor therefore has to take its override away when it is destroyed,
 * or the next row would start with it.
 */
#include "app/ScreenCursor.h"
#include "app/ThrottledEventPump.h"

#include <QGuiApplication>
#include <QTimer>
#include <QtTest>

using vl::CursorShape;

// The frame every command runs in: the screen cursor and the pending events.
class TestCommandFrame : public QObject
{
    Q_OBJECT

private slots:
    void cursorIsOneOverrideAtMost_data();
    void cursorIsOneOverrideAtMost();
    void cursorGoesWithItsOwner();
    void pumpProcessesAtMostOncePerInterval();
};

namespace {

// The override cursors stacked, innermost last.
QList<Qt::CursorShape> OverrideStack()
{
    // Qt shows only the innermost override, so the stack is read by popping it and then pushed
    // back in the same order. Without that, the ScreenCursor under test would find its override
    // gone.
    QList<Qt::CursorShape> stack;
    while (const QCursor *cursor = QGuiApplication::overrideCursor()) {
        stack.prepend(cursor->shape());
        QGuiApplication::restoreOverrideCursor();
    }
    for (Qt::CursorShape shape : stack)
        QGuiApplication::setOverrideCursor(shape);
    return stack;
}

} // namespace

void TestCommandFrame::cursorIsOneOverrideAtMost_data()
{
    QTest::addColumn<QList<int>>("shapes");
    QTest::addColumn<QList<Qt::CursorShape>>("stack");
    const int busy = int(CursorShape::Busy);
    const int arrow = int(CursorShape::Arrow);
    const int standard = int(CursorShape::Default);
    QTest::newRow("busy") << QList<int>{busy} << QList<Qt::CursorShape>{Qt::WaitCursor};
    QTest::newRow("busy twice") << QList<int>{busy, busy} << QList<Qt::CursorShape>{Qt::WaitCursor};
    QTest::newRow("busy then arrow")
        << QList<int>{busy, arrow} << QList<Qt::CursorShape>{Qt::ArrowCursor};
    // If the second Busy had pushed another override, one would be left after Default.
    QTest::newRow("busy then default")
        << QList<int>{busy, busy, standard} << QList<Qt::CursorShape>{};
    QTest::newRow("default alone") << QList<int>{standard, standard} << QList<Qt::CursorShape>{};
    QTest::newRow("default then busy")
        << QList<int>{arrow, standard, busy} << QList<Qt::CursorShape>{Qt::WaitCursor};
}

void TestCommandFrame::cursorIsOneOverrideAtMost()
{
    QFETCH(QList<int>, shapes);
    QFETCH(QList<Qt::CursorShape>, stack);
    ScreenCursor cursor;
    for (int shape : shapes)
        cursor.Set(CursorShape(shape));
    QCOMPARE(OverrideStack(), stack);
    QCOMPARE(int(cursor.Shape()), shapes.last());
}

void TestCommandFrame::cursorGoesWithItsOwner()
{
    {
        // The inner block destroys the owner before the stack is looked at.
        ScreenCursor cursor;
        cursor.Set(CursorShape::Busy);
    }
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TestCommandFrame::pumpProcessesAtMostOncePerInterval()
{
    ThrottledEventPump pump;
    int handled = 0;
    QTimer::singleShot(0, [&] { ++handled; });
    // Sleeping lets the interval pass without processing events, so the timer is still pending
    // when Pump() is called.
    QTest::qSleep(ThrottledEventPump::kIntervalMs + 5);
    QVERIFY(pump.Pump());
    QCOMPARE(handled, 1);
    // Right after processing, the interval has not passed again.
    QTimer::singleShot(0, [&] { ++handled; });
    QVERIFY(!pump.Pump());
    QCOMPARE(handled, 1);
}

QTEST_MAIN(TestCommandFrame)
#include "tst_commandframe.moc"
