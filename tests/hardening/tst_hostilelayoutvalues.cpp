// Stored layout values that are wrong on purpose: each ends with an error that says what is
// wrong, keeps what was read before it, and leaves the panel able to take a good value.
#include "layout/LayoutErrors.h"
#include "layout/TLayoutPanel.h"
#include "layout/TypedValueList.h"
#include "layout/ValueListBytes.h"
#include "layout/ValueListText.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

using namespace vl::layout;

namespace {

// Left 5, top 6, width 30, height 20, all absolute.
const QByteArray kPlacedRules = "-1 0 0 0 5 5  -1 1 0 1 5 6  -1 5 0 5 5 30  -1 6 0 6 5 20";
const QByteArray kDesignRules = "-1 0 0 0 0 0  -1 1 0 1 0 0  -1 5 0 5 0 0  -1 6 0 6 0 0";
const QByteArray kNoLimits = "0 0 0 0";

QByteArray Entry(const QByteArray &name, const QByteArray &rules)
{
    return "'" + name + "' " + rules + " " + kNoLimits;
}

void AddChildren(TLayoutPanel &panel, const QStringList &names)
{
    for (const QString &name : names) {
        auto *child = new QWidget(&panel);
        child->setObjectName(name);
        child->setGeometry(50, 60, 70, 80);
    }
}

// Reads the value as the window description does; returns the error text, or "" without one.
QString Read(TLayoutPanel &panel, const QByteArray &text, bool byteForm)
{
    try {
        const TValueList items = DecodeValueListText(text);
        TValueReader reader(byteForm ? DecodeValueListBytes(EncodeValueListBytes(items)) : items);
        panel.ReadChildMetrics(reader);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return QString();
}

QString LayOut(TLayoutPanel &panel)
{
    try {
        panel.DoLayout();
    } catch (const ELayoutErr &error) {
        return QString::fromUtf8(error.what());
    }
    return QString();
}

} // namespace

class TestHostileLayoutValues : public QObject
{
    Q_OBJECT

private slots:
    void init() { MetricsFormat = 0; }
    void refusedWhileReading_data();
    void refusedWhileReading();
    void refusedWhileBinding_data();
    void refusedWhileBinding();
    void unreadableTextForms_data();
    void unreadableTextForms();
};

void TestHostileLayoutValues::refusedWhileReading_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("byteForm");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("entriesKept");
    const QByteArray good = Entry("A", kPlacedRules);
    for (const bool byteForm : {false, true}) {
        const char *form = byteForm ? " (byte form)" : " (text form)";
        QTest::addRow("count of two billion%s", form)
            << "(-10 2000000000 " + good + ")" << byteForm << "found the end of the list" << 1;
        QTest::addRow("count of two billion, older stream%s", form)
            << "(2000000000 " + kDesignRules + " " + kNoLimits + ")" << byteForm
            << "found the end of the list" << 1;
        QTest::addRow("text where an integer is due%s", form)
            << "(-10 2 " + good + " 'B' -1 0 'zero' 0 0 0)" << byteForm
            << "Expected an integer at item 36, found a text" << 1;
        QTest::addRow("text as the count%s", form)
            << "(-10 'many' " + good + ")" << byteForm
            << "Expected an integer at item 3, found a text" << 0;
        QTest::addRow("no end of list, more items follow%s", form)
            << "(-10 1 " + good + " 7 8 9)" << byteForm << "Expected the end of the list" << 1;
    }
}

void TestHostileLayoutValues::refusedWhileReading()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, byteForm);
    QFETCH(QString, error);
    QFETCH(int, entriesKept);
    TLayoutPanel panel;
    panel.resize(200, 100);
    QElapsedTimer timer;
    timer.start();
    const QString message = Read(panel, value, byteForm);
    QVERIFY2(message.contains(error), qPrintable(message));
    QVERIFY(timer.elapsed() < 1000);
    QCOMPARE(panel.MetricsCount(), entriesKept);
    QVERIFY(panel.NeedsResolve());

    // The panel takes the next value as if nothing had happened.
    QCOMPARE(Read(panel, "(-10 1 " + Entry("A", kPlacedRules) + ")", false), QString());
    AddChildren(panel, {"A"});
    QCOMPARE(LayOut(panel), QString());
    QCOMPARE(panel.findChild<QWidget *>("A")->geometry(), QRect(5, 6, 30, 20));
}

void TestHostileLayoutValues::refusedWhileBinding_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QStringList>("children");
    QTest::addColumn<QString>("error");
    // A rule of A that refers to a negative stored index.
    QTest::newRow("negative index")
        << "(-10 1 " + Entry("A", "-5 0 0 2 3 0  -1 1 0 1 0 0  -1 5 0 5 0 0  -1 6 0 6 0 0") + ")"
        << QStringList{"A"} << "List index out of bounds (-5)";
    // The second entry refers to entry 2, which is below the number of children but was never
    // read: binding stops half-way, after the first entry was bound.
    QTest::newRow("index past the entries read")
        << "(-10 2 " + Entry("A", kDesignRules) + " " +
               Entry("B", "2 0 0 2 3 0  -1 1 0 1 0 0  -1 5 0 5 0 0  -1 6 0 6 0 0") + ")"
        << QStringList{"A", "B", "C"} << "List index out of bounds (2)";
}

void TestHostileLayoutValues::refusedWhileBinding()
{
    QFETCH(QByteArray, value);
    QFETCH(QStringList, children);
    QFETCH(QString, error);
    TLayoutPanel panel;
    panel.resize(200, 100);
    // As the window is loaded: the value first, the children afterwards.
    QCOMPARE(Read(panel, value, false), QString());
    QSignalSpy failures(&panel, &TLayoutPanel::LayoutFailed);
    AddChildren(panel, children);
    QCoreApplication::sendPostedEvents();
    // Every pass reports the same error; none lays out entries that were never bound.
    for (int pass = 0; pass < 3; ++pass)
        QCOMPARE(LayOut(panel), error);
    panel.resize(300, 150);
    QVERIFY(!failures.isEmpty());
    QCOMPARE(failures.last().at(0).toString(), error);
    for (const QString &name : children)
        QCOMPARE(panel.findChild<QWidget *>(name)->geometry(), QRect(50, 60, 70, 80));

    QCOMPARE(Read(panel, "(-10 1 " + Entry("A", kPlacedRules) + ")", false), QString());
    QCOMPARE(LayOut(panel), QString());
    QCOMPARE(panel.findChild<QWidget *>("A")->geometry(), QRect(5, 6, 30, 20));
}

void TestHostileLayoutValues::unreadableTextForms_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("byteForm");
    QTest::addColumn<QString>("error");
    QTest::newRow("text form without its end")
        << "(-10 1 " + Entry("A", kPlacedRules) << false << "')' at the end";
    QTest::newRow("byte form without its end tag")
        << QByteArray::fromHex("01 02f6 0201 060141") << true << "end tag 0";
    QTest::newRow("byte form claiming a huge text")
        << QByteArray::fromHex("01 02f6 0201 0cffffff7f41") << true << "text bytes";
}

void TestHostileLayoutValues::unreadableTextForms()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, byteForm);
    QFETCH(QString, error);
    try {
        byteForm ? DecodeValueListBytes(stored) : DecodeValueListText(stored);
        QFAIL("decoded");
    } catch (const EValueListError &e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(error), e.what());
    }
}

QTEST_MAIN(TestHostileLayoutValues)
#include "tst_hostilelayoutvalues.moc"
