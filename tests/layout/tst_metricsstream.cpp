/*
 * Checks how a TLayoutPanel reads its children's layout entries from a stored value list, binds
 * them to child widgets and writes them back. The tests feed list text through ReadStored, then
 * look at the entries, the widgets' geometry or the output of WrittenText. Binding is a step of
 * its own: with fewer children than entries, reading leaves it due, as NeedsResolve shows, and
 * DoLayout or ResolveControls makes up for it later. The order of AddChild and ReadStored
 * therefore matters in these tests. The format last read is kept in MetricsFormat, which lies
 * outside the panel and outlives it.
 */
#include "LayoutTestSupport.h"
#include "layout/LayoutErrors.h"

#include <QTest>

using namespace vl::layout;

class TestMetricsStream : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row. Without it a -10 left by an
    // earlier read could hide or spoil a check that expects 0, such as the "-9 is a count" row.
    void init() { MetricsFormat = 0; }
    void defaultEntry_writesDefaultRules();
    void marker_data();
    void marker();
    void olderStream_bindsByPosition();
    void low8Bits_keptAndWrittenBack();
    void names_data();
    void names();
    void storedIndex_data();
    void storedIndex();
    void bindingFailure_staysDue();
    void malformed_keepsEntriesReadSoFar();
    void undefinedRuleCombination_refused_data();
    void undefinedRuleCombination_refused();
    void relativeControlWithoutEntry_refusesWriting();
    void unboundEntries_writtenAsRead();
    void hasData_comparedWithAncestor_data();
    void hasData_comparedWithAncestor();
    void hasData_withoutAncestorOrEntries();
};

namespace {

// Four rules of six integers each: index of the relative control, Edge, FontUnits, RelEdge,
// RelKind, Value. Slots 0 and 2 hold the horizontal rules, slots 1 and 3 the vertical ones. So "-1
// 5 0 5 0 0" in slot 2 is leWidth against the panel's leWidth with rkDesign. In a stored entry the
// name, if there is one, stands before the rules and four more integers after them.
const QByteArray Design = DefaultRules();

} // namespace

void TestMetricsStream::defaultEntry_writesDefaultRules()
{
    TLayoutPanel panel;
    AddChild(panel, "CheckList", {384, 584, 161, 65});
    ReadStored(panel, "(-10 1 'CheckList' " + Design + " 0 0 0 0)");
    // The expected text is spelled out instead of reusing Design, so that a change in DefaultRules
    // fails here.
    QCOMPARE(WrittenText(panel),
             QByteArray("(-10 1 'CheckList' -1 0 0 0 0 0 -1 1 0 1 0 0 -1 5 0 5 0 0 -1 6 0 6 0 0 "
                        "0 0 0 0)"));

    // A new entry made from DefaultMetrics carries exactly these rules.
    TChildMetrics fresh(nullptr, DefaultMetrics);
    TValueWriter writer;
    // WriteTo puts out the entry alone, without list brackets, marker or count. With neither a
    // control nor a name that was read, the name comes out as ''.
    fresh.WriteTo(writer, panel);
    QCOMPARE(EncodeValueListText(writer.Items()),
             QByteArray("'' -1 0 0 0 0 0 -1 1 0 1 0 0 -1 5 0 5 0 0 -1 6 0 6 0 0 0 0 0 0"));
}

// The first integer decides the format: -10 and -11 announce entries with names, while -9 is taken
// as a count. A count of zero or less is no error and gives no entries.
void TestMetricsStream::marker_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("entries");
    QTest::newRow("-10 names follow") << "(-10 1 'A' " + Design + " 0 0 0 0)" << -10 << 1;
    QTest::newRow("-11 is a marker too") << "(-11 1 'A' " + Design + " 0 0 0 0)" << -11 << 1;
    QTest::newRow("-9 is a count") << QByteArray("(-9)") << 0 << 0;
    QTest::newRow("count 0") << QByteArray("(-10 0)") << -10 << 0;
    QTest::newRow("negative count") << QByteArray("(-10 -3)") << -10 << 0;
}

void TestMetricsStream::marker()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, format);
    QFETCH(int, entries);
    TLayoutPanel panel;
    ReadStored(panel, stored);
    QCOMPARE(MetricsFormat, format);
    QCOMPARE(panel.MetricsCount(), entries);
    // Holds for every row: reading leaves the binding due even when the list brought no entries.
    QVERIFY(panel.NeedsResolve());
    if (entries > 0)
        QCOMPARE(panel.MetricsAt(0)->Name, QByteArray("A"));
}

// The leading 2 is no marker, so it is the count and the entries carry no names. Entry i then
// belongs to child i, which makes the order of the AddChild calls part of the test.
void TestMetricsStream::olderStream_bindsByPosition()
{
    TLayoutPanel panel;
    QWidget *first = AddChild(panel, "First", {0, 0, 10, 10});
    // Starts at x = 20 so that the move shows. First's inclusive right edge is 0 + 10 - 1 = 9, the
    // rule's value 0 adds nothing, and the left edge lands on 10 with the width unchanged.
    QWidget *second = AddChild(panel, "Second", {20, 0, 10, 10});
    // Entry 1 is placed after entry 0: left = entry 0's right + 1.
    ReadStored(panel, "(2 " + Design +
                          " 0 0 0 0 0 0 0 2 3 0 -1 1 0 1 0 0 -1 5 0 5 0 0 "
                          "-1 6 0 6 0 0 0 0 0 0)");
    QCOMPARE(MetricsFormat, 0);
    QCOMPARE(panel.MetricsAt(0)->Control, first);
    QCOMPARE(panel.MetricsAt(1)->Control, second);
    QCOMPARE(panel.MetricsAt(1)->Rules[0].RelControl, first);
    // The pass that reading runs (as many children as entries) has placed the second child.
    QCOMPARE(second->geometry(), QRect(10, 0, 10, 10));
    // Written again, it carries the marker and the children's names.
    QVERIFY(WrittenText(panel).startsWith("(-10 2 'First' -1 0 0 0 0 0"));
}

// Edge keeps only its low 8 bits: 256 becomes 0, which is leLeft, and is written back as 0. The 2
// in the FontUnits place counts as set and returns as 2, not as 1.
void TestMetricsStream::low8Bits_keptAndWrittenBack()
{
    TLayoutPanel panel;
    AddChild(panel, "A", {0, 0, 10, 10});
    ReadStored(panel, "(-10 1 'A' -1 256 2 0 0 0 -1 1 0 1 0 0 -1 5 0 5 0 0 -1 6 0 6 0 0 "
                      "0 0 0 0)");
    const TEdgeRule &rule = panel.MetricsAt(0)->Rules[0];
    QCOMPARE(rule.Edge, quint8(leLeft));
    QVERIFY(rule.FontUnits != 0);
    QVERIFY(WrittenText(panel).startsWith("(-10 1 'A' -1 0 2 0 0 0 "));
}

// A name must match over its full length, with only ASCII letter case ignored: blanks are not
// trimmed and a prefix is not enough.
void TestMetricsStream::names_data()
{
    QTest::addColumn<QByteArray>("storedName");
    QTest::addColumn<bool>("binds");
    QTest::newRow("exact") << QByteArray("CheckList") << true;
    QTest::newRow("other letter case") << QByteArray("cHECKlIST") << true;
    QTest::newRow("added blank") << QByteArray("CheckList ") << false;
    QTest::newRow("shorter") << QByteArray("CheckLis") << false;
    QTest::newRow("empty") << QByteArray("") << false;
    // Only a to z are folded.
    QTest::newRow("accented letter") << QByteArray("CheckList\xe9") << false;
}

void TestMetricsStream::names()
{
    QFETCH(QByteArray, storedName);
    QFETCH(bool, binds);
    TLayoutPanel panel;
    // The name ends in a capital accented E as UTF-8, and the stored \xe9 is the small letter in
    // Latin-1. Only the accented row keeps this name; the other rows rename the child to plain
    // CheckList.
    QWidget *child = AddChild(panel, "CheckList\xc3\x89", {1, 2, 3, 4});
    if (!storedName.endsWith('\xe9'))
        child->setObjectName("CheckList");
    ReadStored(panel, "(-10 1 " + StoredEntry(storedName, Design, "", "", "") + ")");
    panel.DoLayout(); // binds, and drops what stayed unbound
    QCOMPARE(panel.MetricsCount(), binds ? 1 : 0);
    if (binds)
        QCOMPARE(panel.MetricsAt(0)->Control, child);
    // True for both outcomes: the default rules keep the child where it was designed, and a
    // dropped entry moves nothing.
    QCOMPARE(child->geometry(), QRect(1, 2, 3, 4));
}

// Two limits meet here, three children and two entries. -1 and any index from 3 up mean the panel.
// Below that the index must name an entry: 0 gives A, but 2 throws because the entries end at 1.
void TestMetricsStream::storedIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("children");
    QTest::addColumn<QString>("result"); // a child's name, "panel", or the error text
    QTest::newRow("-1 is the panel") << -1 << 3 << "panel";
    QTest::newRow("an entry") << 0 << 3 << "A";
    QTest::newRow("at the number of children") << 3 << 3 << "panel";
    QTest::newRow("above the number of children") << 7 << 3 << "panel";
    QTest::newRow("-2") << -2 << 3 << "List index out of bounds (-2)";
    QTest::newRow("below children, past entries") << 2 << 3 << "List index out of bounds (2)";
}

void TestMetricsStream::storedIndex()
{
    QFETCH(int, index);
    QFETCH(int, children);
    QFETCH(QString, result);
    TLayoutPanel panel;
    const char *names[] = {"A", "B", "C"};
    for (int i = 0; i < children; ++i)
        AddChild(panel, names[i], {i * 20, 0, 10, 10});
    const QByteArray rule0 = QByteArray::number(index) + " 0 0 2 3 0";
    try {
        // Reading binds at once here: there are more children than entries.
        ReadStored(panel,
                   "(-10 2 " + StoredEntry("A", Design, "", "", "") + " " +
                       StoredEntry("B", rule0, "-1 1 0 1 0 0", "-1 5 0 5 0 0", "-1 6 0 6 0 0") +
                       ")");
    } catch (const ELayoutListIndex &error) {
        // Rows that expect a name also fail here if reading throws, as the error text differs from
        // it. Rows that expect an error fail at the last comparison if nothing is thrown.
        QCOMPARE(QString::fromUtf8(error.what()), result);
        return;
    }
    // A null RelControl stands for the panel itself.
    QWidget *bound = panel.MetricsAt(1)->Rules[0].RelControl;
    QCOMPARE(bound ? bound->objectName() : QString("panel"), result);
}

void TestMetricsStream::bindingFailure_staysDue()
{
    TLayoutPanel panel;
    // Read while the panel has no children, so the bad index -2 goes unnoticed until DoLayout
    // tries to bind.
    ReadStored(panel, "(-10 2 " + StoredEntry("A", Design, "", "", "") + " " +
                          StoredEntry("B", "-2 0 0 2 3 0", "-1 1 0 1 0 0", "-1 5 0 5 0 0",
                                      "-1 6 0 6 0 0") +
                          ")");
    AddChild(panel, "A", {1, 1, 5, 5});
    QWidget *b = AddChild(panel, "B", {20, 1, 5, 5});
    // Every pass tries the binding again and fails alike; nothing is built or moved.
    for (int pass = 0; pass < 2; ++pass) {
        QVERIFY_THROWS_EXCEPTION(ELayoutListIndex, panel.DoLayout());
        // The flag must survive the failure. Were it cleared, the second pass would take the
        // entries as bound and not report the error again.
        QVERIFY(panel.NeedsResolve());
        QCOMPARE(PendingCount(panel) + SolvedCount(panel), 0);
    }
    QCOMPARE(b->geometry(), QRect(20, 1, 5, 5));
}

void TestMetricsStream::malformed_keepsEntriesReadSoFar()
{
    TLayoutPanel panel;
    // Items count from 1 and include the opening bracket: bracket, marker and count are 1 to 3,
    // A's name is 4, its 28 integers are 5 to 32, 'B' is 33, and 'oops' comes after two integers,
    // at 36.
    const QByteArray stored = "(-10 2 'A' " + Design + " 0 0 0 0 'B' -1 0 'oops')";
    try {
        ReadStored(panel, stored);
        QFAIL("malformed value accepted");
    } catch (const EValueListError &error) {
        QCOMPARE(QString::fromUtf8(error.what()), "Expected an integer at item 36, found a text");
    }
    QCOMPARE(panel.MetricsCount(), 1);
    QVERIFY(panel.NeedsResolve());

    // A list whose end is missing.
    TLayoutPanel other;
    // A count of 0 calls for the closing bracket next, and 5 stands in its place. The binding is
    // due even though reading threw.
    QVERIFY_THROWS_EXCEPTION(EValueListError, ReadStored(other, "(-10 0 5)"));
    QVERIFY(other.NeedsResolve());
}

// The first four rows put an edge in a slot that does not take it. In the last two the fault lies
// in the pair: both slots of one direction fix the same edge, so the message names no single slot.
void TestMetricsStream::undefinedRuleCombination_refused_data()
{
    QTest::addColumn<QByteArray>("rules");
    QTest::addColumn<QString>("reason");
    QTest::newRow("vertical edge in a horizontal slot")
        << QByteArray("-1 1 0 0 4 0 -1 1 0 1 0 0 -1 5 0 5 0 0 -1 6 0 6 0 0")
        << "leTop in the first horizontal rule";
    QTest::newRow("horizontal edge in a vertical slot")
        << QByteArray("-1 0 0 0 0 0 -1 1 0 1 0 0 -1 5 0 5 0 0 -1 5 0 6 0 0")
        << "leWidth in the second vertical rule";
    QTest::newRow("leLeft in slot 2")
        << QByteArray("-1 0 0 0 0 0 -1 1 0 1 0 0 -1 0 0 0 4 0 -1 6 0 6 0 0")
        << "leLeft in the second horizontal rule";
    QTest::newRow("unknown edge") << QByteArray("-1 9 0 0 0 0 -1 1 0 1 0 0 -1 5 0 5 0 0 "
                                                "-1 6 0 6 0 0")
                                  << "an unknown edge in the first horizontal rule";
    QTest::newRow("both horizontal rules fix the right edge")
        << QByteArray("-1 2 0 2 4 0 -1 1 0 1 0 0 -1 2 0 2 4 0 -1 6 0 6 0 0")
        << "both horizontal rules fix leRight";
    QTest::newRow("both vertical rules fix the bottom edge")
        << QByteArray("-1 0 0 0 0 0 -1 3 0 3 4 0 -1 5 0 5 0 0 -1 3 0 3 0 0")
        << "both vertical rules fix leBottom";
}

void TestMetricsStream::undefinedRuleCombination_refused()
{
    QFETCH(QByteArray, rules);
    QFETCH(QString, reason);
    TLayoutPanel panel;
    try {
        ReadStored(panel, "(-10 1 'A' " + rules + " 0 0 0 0)");
        QFAIL("undefined rules accepted");
    } catch (const ELayoutBadRules &error) {
        QCOMPARE(QString::fromUtf8(error.what()),
                 "Unsupported layout rules for 'A': " + reason + " !");
    }
    // The rules are checked while reading, so no child is needed for the refusal, and the refused
    // entry is not kept.
    QCOMPARE(panel.MetricsCount(), 0);
}

void TestMetricsStream::relativeControlWithoutEntry_refusesWriting()
{
    TLayoutPanel panel;
    AddChild(panel, "A", {0, 0, 10, 10});
    QWidget *loose = AddChild(panel, "Loose", {0, 0, 10, 10});
    ReadStored(panel, "(-10 1 'A' " + Design + " 0 0 0 0)");
    // Writing turns a relative control into the index of its entry. Loose is a child but has no
    // entry, and falling back to -1 would silently make the rule relative to the panel.
    panel.Metrics()[0]->Rules[0].RelControl = loose;
    try {
        WrittenText(panel);
        QFAIL("written with a relative control that has no entry");
    } catch (const ELayoutBadRelCtl &error) {
        QCOMPARE(QString::fromUtf8(error.what()), "Relative control has no layout metrics !");
    }
}

void TestMetricsStream::unboundEntries_writtenAsRead()
{
    // Written before any binding, entries keep the names and indexes they were read with.
    const QByteArray stored =
        "(-10 2 " + StoredEntry("A", Design, "", "", "") + " " +
        StoredEntry("B", "0 0 0 2 3 4", "-1 1 0 1 0 0", "-1 5 0 5 0 0", "-1 6 0 6 0 0", "1 2 3 4") +
        ")";
    // No child is added, so the output can only come from what was read. The trailing 1 2 3 4
    // shows that the last four integers are carried through too.
    TLayoutPanel panel;
    ReadStored(panel, stored);
    QCOMPARE(WrittenText(panel), stored);

    // An unbound entry compares as a difference: the value is written, not dropped.
    TLayoutPanel ancestor;
    ReadStored(ancestor, stored);
    QVERIFY(panel.ChildMetricsHasData(&ancestor));
}

void TestMetricsStream::hasData_comparedWithAncestor_data()
{
    QTest::addColumn<QByteArray>("mine");
    QTest::addColumn<bool>("hasData");
    // B's rules: left edge offset by 5 from the panel's, top as designed, width 50 percent of A's
    // (index 0), height as designed. The same text stands in hasData_comparedWithAncestor; change
    // both together or the "same" row fails.
    const QByteArray base = "-1 0 0 0 4 5 -1 1 0 1 0 7 0 5 0 5 1 50 -1 6 0 6 0 25";
    QTest::newRow("same") << base << false;
    QTest::newRow("FontUnits only") << QByteArray("-1 0 1 0 4 5 -1 1 0 1 0 7 0 5 1 5 1 50 "
                                                  "-1 6 0 6 0 25")
                                    << false;
    // The changes 5 to 9, 7 to 8 and 25 to 3 sit in rkOffset and rkDesign rules, where the value
    // is not compared. In the rkPercent rule of the next row, 50 to 51 is enough.
    QTest::newRow("rkOffset and rkDesign values") << QByteArray("-1 0 0 0 4 9 -1 1 0 1 0 8 "
                                                                "0 5 0 5 1 50 -1 6 0 6 0 3")
                                                  << false;
    QTest::newRow("rkPercent value") << QByteArray("-1 0 0 0 4 5 -1 1 0 1 0 7 0 5 0 5 1 51 "
                                                   "-1 6 0 6 0 25")
                                     << true;
    // Index 0 becomes -1, so the width is relative to the panel instead of A.
    QTest::newRow("relative control") << QByteArray("-1 0 0 0 4 5 -1 1 0 1 0 7 -1 5 0 5 1 50 "
                                                    "-1 6 0 6 0 25")
                                      << true;
    QTest::newRow("RelEdge") << QByteArray("-1 0 0 2 4 5 -1 1 0 1 0 7 0 5 0 5 1 50 "
                                           "-1 6 0 6 0 25")
                             << true;
}

void TestMetricsStream::hasData_comparedWithAncestor()
{
    QFETCH(QByteArray, mine);
    QFETCH(bool, hasData);
    const QByteArray base = "-1 0 0 0 4 5 -1 1 0 1 0 7 0 5 0 5 1 50 -1 6 0 6 0 25";
    // Each panel gets its own widgets A and B. The RelControl pointers thus differ even between
    // equal rules, and the "same" row passes only if controls are not compared by address.
    const auto make = [](TLayoutPanel &panel, const QByteArray &rulesOfB) {
        AddChild(panel, "A", {0, 0, 10, 10});
        AddChild(panel, "B", {0, 0, 10, 10});
        ReadStored(panel,
                   "(-10 2 'A' " + DefaultRules() + " 0 0 0 0 'B' " + rulesOfB + " 0 0 0 0)");
        // Both sides must be bound before they are compared, since an unbound entry counts as a
        // difference.
        panel.ResolveControls();
    };
    TLayoutPanel panel;
    TLayoutPanel ancestor;
    make(panel, mine);
    make(ancestor, base);
    QCOMPARE(panel.ChildMetricsHasData(&ancestor), hasData);
}

// With no ancestor to compare with, having entries at all decides the result.
void TestMetricsStream::hasData_withoutAncestorOrEntries()
{
    TLayoutPanel panel;
    AddChild(panel, "A", {0, 0, 10, 10});
    QVERIFY(!panel.ChildMetricsHasData());
    ReadStored(panel, "(-10 1 'A' " + Design + " 0 0 0 0)");
    panel.ResolveControls();
    QVERIFY(panel.ChildMetricsHasData());
    QWidget notAPanel;
    // An ancestor of another class raises an error; it is not treated like a missing one.
    QVERIFY_THROWS_EXCEPTION(ELayoutInvalidCast, panel.ChildMetricsHasData(&notAPanel));
    // Different numbers of entries differ.
    TLayoutPanel empty;
    QVERIFY(panel.ChildMetricsHasData(&empty));
}

// Widgets need an application object, which QTEST_MAIN creates. The moc file is included because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestMetricsStream)
#include "tst_metricsstream.moc"
