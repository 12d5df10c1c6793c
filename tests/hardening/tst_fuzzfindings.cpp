// Inputs that once crashed a fuzz harness, replayed the way the harness ran them, and the
// faults behind them pinned down on their own.
#include "layout/LayoutConstraint.h"
#include "layout/LayoutErrors.h"
#include "layout/TLayoutPanel.h"
#include "layout/TypedValueList.h"
#include "layout/ValueListBytes.h"
#include "layout/ValueListText.h"
#include "support/StoredLayoutChildren.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace vl::layout;

namespace {

// The first byte picks the stored form and the number of children; the rest is the value.
void ReplayStoredLayout(const QByteArray &input)
{
    const bool byteForm = input[0] & 1;
    const int children = (quint8(input[0]) >> 1) % 5;
    const QByteArray value = input.mid(1);
    TValueList items;
    try {
        items = byteForm ? DecodeValueListBytes(value) : DecodeValueListText(value);
    } catch (const EValueListError &) {
        return;
    }
    TLayoutPanel panel;
    panel.resize(300, 200);
    try {
        TValueReader reader(items);
        panel.ReadChildMetrics(reader);
    } catch (const EValueListError &) {
    } catch (const ELayoutErr &) {
    }
    AddStoredLayoutChildren(panel, children);
    QCoreApplication::sendPostedEvents();
    for (int pass = 0; pass < 2; ++pass) {
        try {
            panel.DoLayout();
        } catch (const ELayoutErr &) {
        }
    }
    panel.resize(337, 211);
    QCoreApplication::sendPostedEvents();
}

} // namespace

class TestFuzzFindings : public QObject
{
    Q_OBJECT

private slots:
    void storedLayoutInputs_data();
    void storedLayoutInputs();
    void substitutionKeepsToThreeTerms();
};

void TestFuzzFindings::storedLayoutInputs_data()
{
    QTest::addColumn<QString>("path");
    const QDir dir(fixturePath("hardening/layout"));
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(name)) << dir.filePath(name);
}

void TestFuzzFindings::storedLayoutInputs()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Ends with the panel's own errors at most; the sanitizer build watches the memory.
    ReplayStoredLayout(file.readAll());
}

void TestFuzzFindings::substitutionKeepsToThreeTerms()
{
    // c: E = 0.5 V + A + B; n: V = E + 2 V + 3 C + 10, which refers to V itself.
    TEdgeVar e, v, a, b, c3;
    TConstraint c;
    c.Target = &e;
    c.Vars[0] = &v;
    c.Vars[1] = &a;
    c.Vars[2] = &b;
    c.Coefs[0] = 0.5f;
    TConstraint n;
    n.Target = &v;
    n.Vars[0] = &e;
    n.Vars[1] = &v;
    n.Vars[2] = &c3;
    n.Coefs[1] = 2.0f;
    n.Coefs[2] = 3.0f;
    n.Constant = 10.0f;
    TConstraint::Substitute(&c, &v, n);
    // V leaves c and is not brought back; C joins: E = 2 A + 2 B + 3 C + 10.
    QCOMPARE(c.VarCount(), 3);
    QCOMPARE(c.IndexOfVar(&v), -1);
    QCOMPARE(c.Vars[0], &a);
    QCOMPARE(c.Vars[1], &b);
    QCOMPARE(c.Vars[2], &c3);
    QCOMPARE(c.Coefs[0], 2.0f);
    QCOMPARE(c.Coefs[1], 2.0f);
    QCOMPARE(c.Coefs[2], 3.0f);
    QCOMPARE(c.Constant, 10.0f);
}

QTEST_MAIN(TestFuzzFindings)
#include "tst_fuzzfindings.moc"
