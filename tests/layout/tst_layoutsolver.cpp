/*
 * Checks the coordinates that a layout pass computes from stored rules, and what remains when a
 * pass fails. A test describes children and rules to a Fixture, asks for a pass with DoLayout, and
 * compares child geometry or the solver's variables with worked values. Slots 0 and 2 of an entry
 * fix the horizontal extent and slots 1 and 3 the vertical one; two usable rules are needed for
 * each direction. The panel is never shown, so resizing it or moving a child starts no pass, and
 * the tests decide when one runs.
 */
#include "LayoutTestSupport.h"
#include "layout/LayoutArithmetic.h"
#include "layout/LayoutErrors.h"

#include <QTest>

#include <limits>

using namespace vl::layout;

// The tests share no panel: those that need one build a new Fixture, for each data row as well.
class TestLayoutSolver : public QObject
{
    Q_OBJECT

private slots:
    void panelVariables_fromClientRectangle();
    void percentWidths_roundHalfToEven();
    void fontUnits_data();
    void fontUnits();
    void fontUnits_fromPanelFont();
    void sizeLimits_data();
    void sizeLimits();
    void sizeLimit_droppedWhenOrderedFirst();
    void combinations_data();
    void combinations();
    void relativeControlWithoutEntry();
    void overflow_data();
    void overflow();
    void failedPass_keepsChildrenUntilRebuilt();
    void before_panelBottom();
    void centeredDesign_staysAcrossRebuilds();
    void movedChild_designStaysRelativeReturns();
    void noPass_whenSuspendedOrEmpty();
};

namespace {

// Rules of the common kinds, in the stored order of six integers.
QByteArray Rule(int rel, int edge, int relEdge, int kind, int value, int fontUnits = 0)
{
    return QByteArray::number(rel) + " " + QByteArray::number(edge) + " " +
           QByteArray::number(fontUnits) + " " + QByteArray::number(relEdge) + " " +
           QByteArray::number(kind) + " " + QByteArray::number(value);
}

// With these two the vertical extent stays as created, which lets a test vary the horizontal rules
// alone.
const QByteArray TopAsDesigned = Rule(-1, leTop, leTop, rkDesign, 0);
const QByteArray HeightAsDesigned = Rule(-1, leHeight, leHeight, rkDesign, 0);

// A panel of the given client size whose entries are read before its children exist, as a
// window description is loaded; the children, named A, B, C..., are then created at the given
// bounds. No pass runs until one is asked for.
struct Fixture
{
    TLayoutPanel panel;
    std::vector<QRect> bounds;
    // Not owning: the widgets are children of the panel, which deletes them.
    std::vector<QWidget *> children;

    Fixture(QSize size, std::vector<QRect> childBounds) : bounds(std::move(childBounds))
    {
        panel.resize(size);
    }

    // Reads one entry per child, each given as its four rules and limits.
    void Read(const std::vector<QByteArray> &entries)
    {
        // The number of entries stands ahead of them in the text and has to match what the loop
        // appends.
        QByteArray text = "(-10 " + QByteArray::number(qsizetype(entries.size()));
        // Four names, so a fixture takes at most four entries and four bounds. Rules refer to a
        // child by its place here: A is 0, B is 1.
        const char *names[] = {"A", "B", "C", "D"};
        for (std::size_t i = 0; i < entries.size(); ++i)
            text += " '" + QByteArray(names[i]) + "' " + entries[i];
        ReadStored(panel, text + ")");
        // Starts after the children that already exist, so a second Read replaces the rules but
        // keeps the widgets. There may be more bounds than entries; the extra children then have
        // no entry.
        for (std::size_t i = children.size(); i < bounds.size(); ++i)
            children.push_back(AddChild(panel, names[i], bounds[i]));
    }
};

// Puts the two horizontal rules into slots 0 and 2 and the unchanging vertical ones into slots 1
// and 3, the order an entry is stored in.
QByteArray Horizontal(const QByteArray &slot0, const QByteArray &slot2,
                      const QByteArray &limits = "0 0 0 0")
{
    return slot0 + " " + TopAsDesigned + " " + slot2 + " " + HeightAsDesigned + " " + limits;
}

} // namespace

// The right and bottom variables hold the last column and row inside the panel, not the size: 664
// x 482 gives 663 and 481.
void TestLayoutSolver::panelVariables_fromClientRectangle()
{
    Fixture f({664, 482}, {{1, 1, 10, 10}});
    f.Read({DefaultRules() + " 0 0 0 0"});
    f.panel.DoLayout();
    QCOMPARE(f.panel.PanelVar(0).Value, 0);
    QCOMPARE(f.panel.PanelVar(1).Value, 0);
    QCOMPARE(f.panel.PanelVar(2).Value, 663);
    QCOMPARE(f.panel.PanelVar(3).Value, 481);
}

// Two halves of an odd width must fill the panel without a gap or an overlap. Ties go to the even
// neighbour, so one half is rounded up and the other down: 233 + 232 = 465.
void TestLayoutSolver::percentWidths_roundHalfToEven()
{
    Fixture f({465, 461}, {{0, 0, 10, 10}, {0, 0, 10, 10}});
    const QByteArray half = Rule(-1, leWidth, leWidth, rkPercent, 50);
    f.Read({Horizontal(Rule(-1, leLeft, leLeft, rkOffset, 0), half),
            Horizontal(Rule(0, leLeft, leRight, rkAfter, 0), half)});
    f.panel.DoLayout();
    // 0.5 * 464 - 0.5 * 0 + 0 - 0.5 = 231.5 gives 232; the sibling's 464.5 gives 464.
    QCOMPARE(f.panel.MetricsAt(0)->RightVar.Value, 232);
    QCOMPARE(f.children[0]->geometry(), QRect(0, 0, 233, 10));
    // B starts at 232 + 1 + 0 = 233, so its right edge is 0.5 * 464 + 233 - 0.5 = 464.5 before
    // rounding.
    QCOMPARE(f.panel.MetricsAt(1)->RightVar.Value, 464);
    QCOMPARE(f.children[1]->geometry(), QRect(233, 0, 232, 10));
}

void TestLayoutSolver::fontUnits_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("fontHeight");
    QTest::addColumn<int>("pixels");
    // The font height is negative here, so a positive value gives negative pixels. The results are
    // not mirrored around zero: 8 gives -10, yet -8 gives 11.
    QTest::newRow("8 at -11") << 8 << -11 << -10;
    QTest::newRow("-8 at -11") << -8 << -11 << 11;
    QTest::newRow("0 at -11") << 0 << -11 << 0;
    QTest::newRow("16 at 12") << 16 << 12 << 24;
    QTest::newRow("truncated toward zero") << 1 << -11 << 0;
}

void TestLayoutSolver::fontUnits()
{
    QFETCH(int, value);
    QFETCH(int, fontHeight);
    QFETCH(int, pixels);
    QCOMPARE(FontUnitsToPixels(value, fontHeight), pixels);
}

void TestLayoutSolver::fontUnits_fromPanelFont()
{
    Fixture f({200, 100}, {{0, 0, 10, 10}});
    // The copy of the panel's font is set to a pixel size, so the expected height does not depend
    // on the screen's resolution or the default font.
    QFont font = f.panel.font();
    font.setPixelSize(11);
    f.panel.setFont(font);
    // Left = panel left + 8 font units, width 16 font units absolute... as an offset.
    f.Read({Horizontal(Rule(-1, leLeft, leLeft, rkOffset, -8, 1),
                       Rule(-1, leWidth, leWidth, rkDesign, 0))});
    f.panel.DoLayout();
    QCOMPARE(f.panel.FontHeight(), -11);
    // The last argument of 1 marks the value as font units. FontUnitsToPixels(-8, -11) is 11,
    // which is added to the panel's left edge, 0.
    QCOMPARE(f.children[0]->x(), 11);
}

// The limits are stored as minimum width, maximum width, minimum height, maximum height. They act
// on a computed width of 30.
void TestLayoutSolver::sizeLimits_data()
{
    QTest::addColumn<QByteArray>("limits");
    QTest::addColumn<int>("width");
    QTest::newRow("none") << QByteArray("0 0 0 0") << 30;
    QTest::newRow("minimum") << QByteArray("50 0 0 0") << 50;
    // The minimum first raises 30 to 50, then the maximum cuts it to 40, so when the two
    // contradict each other the maximum decides.
    QTest::newRow("maximum wins over minimum") << QByteArray("50 40 0 0") << 40;
    QTest::newRow("maximum") << QByteArray("0 20 0 0") << 20;
    QTest::newRow("height limits leave the width") << QByteArray("0 0 5 6") << 30;
    QTest::newRow("limits below 1 are none") << QByteArray("-5 -1 0 0") << 30;
}

void TestLayoutSolver::sizeLimits()
{
    QFETCH(QByteArray, limits);
    QFETCH(int, width);
    Fixture f({300, 100}, {{0, 0, 10, 10}});
    f.Read({Horizontal(Rule(-1, leLeft, leLeft, rkOffset, 10),
                       Rule(-1, leWidth, leWidth, rkAbsolute, 30), limits)});
    f.panel.DoLayout();
    // A limit moves the right edge only; the left edge stays where its own rule puts it.
    QCOMPARE(f.children[0]->x(), 10);
    QCOMPARE(f.children[0]->width(), width);
}

void TestLayoutSolver::sizeLimit_droppedWhenOrderedFirst()
{
    Fixture f({300, 100}, {{0, 0, 10, 10}});
    // Left and right both come from the panel: the left edge's equation is ordered while the
    // right edge is unknown, so only the right edge keeps the limit.
    f.Read({Horizontal(Rule(-1, leLeft, leLeft, rkOffset, 10),
                       Rule(-1, leRight, leLeft, rkOffset, 29), "50 0 0 0")});
    f.panel.DoLayout();
    QCOMPARE(SolvedCount(f.panel), 3); // left, right, and the height as designed
    QCOMPARE(f.panel.SolvedAt(0)->Target, &f.panel.MetricsAt(0)->LeftVar);
    QCOMPARE(f.panel.SolvedAt(0)->MinSize, 0);
    // Without the limit the child would cover 10..29, a width of 20. The minimum moves the right
    // edge to 10 + 50 - 1 = 59.
    QCOMPARE(f.panel.SolvedAt(1)->MinSize, 50);
    QCOMPARE(f.children[0]->geometry(), QRect(10, 0, 50, 10));
}

// Pairs two horizontal rules for C in different ways. Pairs that determine two edges succeed; the
// others must fail with the message given and leave C at its starting bounds.
void TestLayoutSolver::combinations_data()
{
    QTest::addColumn<QByteArray>("slot0");
    QTest::addColumn<QByteArray>("slot2");
    QTest::addColumn<QString>("error"); // empty when the pass succeeds
    QTest::addColumn<QRect>("bounds");  // of child C
    // A at 10..49, B at 100..159; C starts at 0, 50, 20 x 10.
    const QByteArray onA = Rule(0, leCenter, leCenter, rkOffset, 0);
    QTest::newRow("left and right")
        << Rule(-1, leLeft, leLeft, rkOffset, 5) << Rule(-1, leRight, leLeft, rkOffset, 24)
        << QString() << QRect(5, 50, 20, 10);
    // A's right edge is 49, so the left edge is 49 - 7 + 1 = 43.
    QTest::newRow("right and width")
        << Rule(0, leRight, leRight, rkOffset, 0) << Rule(-1, leWidth, leWidth, rkAbsolute, 7)
        << QString() << QRect(43, 50, 7, 10);
    // The centre lies on A's left edge, 10, and the right edge is 49. The left edge mirrors it: 2
    // * 10 - 49 = -29, which gives a width of 49 + 29 + 1 = 79.
    QTest::newRow("right and center")
        << Rule(0, leRight, leRight, rkOffset, 0) << Rule(0, leCenter, leLeft, rkOffset, 0)
        << QString() << QRect(-29, 50, 79, 10);
    // Centre and width can be solved together when both refer to the same sibling; the next row
    // differs only in taking the width from B, and fails.
    QTest::newRow("centre and width, one sibling")
        << onA << Rule(0, leWidth, leWidth, rkOffset, 0) << QString() << QRect(10, 50, 40, 10);
    QTest::newRow("centre and width, two siblings")
        << onA << Rule(1, leWidth, leWidth, rkOffset, 0) << "Too complicated layout metrics !"
        << QRect(0, 50, 20, 10);
    QTest::newRow("centre twice") << onA << Rule(1, leCenter, leCenter, rkOffset, 0)
                                  << "Too complicated layout metrics !" << QRect(0, 50, 20, 10);
    QTest::newRow("width then centre")
        << Rule(-1, leWidth, leWidth, rkAbsolute, 9) << Rule(0, leCenter, leCenter, rkOffset, 0)
        << "Too complicated layout metrics !" << QRect(0, 50, 20, 10);
    // Two widths say nothing about the position. This ends in a division by zero with its own
    // message, unlike the unsolved pairs above.
    QTest::newRow("width twice divides by zero")
        << Rule(-1, leWidth, leWidth, rkAbsolute, 9) << Rule(-1, leWidth, leWidth, rkAbsolute, 9)
        << "Division by zero in layout metrics !" << QRect(0, 50, 20, 10);
    QTest::newRow("centred as designed")
        << Rule(-1, leCenter, leCenter, rkDesign, 0) << Rule(-1, leWidth, leWidth, rkDesign, 0)
        << QString() << QRect(0, 50, 20, 10);
}

void TestLayoutSolver::combinations()
{
    QFETCH(QByteArray, slot0);
    QFETCH(QByteArray, slot2);
    QFETCH(QString, error);
    QFETCH(QRect, bounds);
    Fixture f({300, 100}, {{10, 0, 40, 10}, {100, 0, 60, 10}, {0, 50, 20, 10}});
    const QByteArray design = DefaultRules() + " 0 0 0 0";
    f.Read({design, design, Horizontal(slot0, slot2)});
    int afterLayout = 0;
    // Counts finished passes: AfterLayout is called once on success and not at all when the pass
    // throws.
    f.panel.AfterLayout = [&](TLayoutPanel *) { ++afterLayout; };
    try {
        f.panel.DoLayout();
        QVERIFY2(error.isEmpty(), "the pass should have failed");
        QCOMPARE(afterLayout, 1);
    } catch (const ELayoutErr &failure) {
        // Catching the base type lets one handler serve both kinds of failure; the message tells
        // them apart.
        QCOMPARE(QString::fromUtf8(failure.what()), error);
        QCOMPARE(afterLayout, 0);
    }
    QCOMPARE(f.children[2]->geometry(), bounds);
    // A has to stay put in every row, failing ones included.
    QCOMPARE(f.children[0]->geometry(), QRect(10, 0, 40, 10));
}

// Reading cannot produce a reference to a child without an entry here, so the pointer is set
// directly after a first good pass.
void TestLayoutSolver::relativeControlWithoutEntry()
{
    Fixture f({300, 100}, {{10, 0, 40, 10}, {100, 0, 60, 10}});
    f.Read({Horizontal(Rule(-1, leLeft, leLeft, rkOffset, 0), Rule(-1, leWidth, leWidth, 0, 0))});
    f.panel.DoLayout();
    QCOMPARE(f.children[0]->geometry(), QRect(0, 0, 40, 10));
    f.panel.Metrics()[0]->Rules[0].RelControl = f.children[1]; // B has no entry
    // Discards the equations built from the old rule; the next pass builds them anew and meets the
    // changed pointer.
    f.panel.ResetAllMetrics();
    QVERIFY_THROWS_EXCEPTION(ELayoutBadRelCtl, f.panel.DoLayout());
    QCOMPARE(f.children[0]->geometry(), QRect(0, 0, 40, 10));
    // A failure while equations are being built leaves none behind, neither waiting nor solved.
    QCOMPARE(PendingCount(f.panel) + SolvedCount(f.panel), 0);
}

// Each row drives the left edge out of the 32-bit range by a different kind of rule. The pass must
// report this and not wrap round to a wrong coordinate.
void TestLayoutSolver::overflow_data()
{
    QTest::addColumn<QByteArray>("slot0");
    const int max = std::numeric_limits<qint32>::max();
    const int min = std::numeric_limits<qint32>::min();
    // The panel's right edge is 299, and 299 + 2147483647 is beyond the largest qint32.
    QTest::newRow("offset past the largest coordinate") << Rule(-1, leLeft, leRight, rkOffset, max);
    // The smallest qint32 has no positive counterpart: negating -2147483648 gives one more than
    // the largest value.
    QTest::newRow("before the smallest integer") << Rule(-1, leLeft, leLeft, rkBefore, min);
    QTest::newRow("font units past the range") << Rule(-1, leLeft, leLeft, rkOffset, max, 1);
    QTest::newRow("absolute font units past the range")
        << Rule(-1, leLeft, leLeft, rkAbsolute, min, 1);
    QTest::newRow("percent past the range") << Rule(-1, leLeft, leRight, rkPercent, max);
}

void TestLayoutSolver::overflow()
{
    QFETCH(QByteArray, slot0);
    Fixture f({300, 100}, {{10, 0, 40, 10}});
    f.Read({Horizontal(slot0, Rule(-1, leWidth, leWidth, rkDesign, 0))});
    try {
        f.panel.DoLayout();
        // Returns from the test at once, so a pass that wrongly succeeds cannot reach the geometry
        // check below.
        QFAIL("no overflow reported");
    } catch (const ELayoutArithmetic &error) {
        QCOMPARE(QString::fromUtf8(error.what()), "Layout coordinate out of range !");
    }
    QCOMPARE(f.children[0]->geometry(), QRect(10, 0, 40, 10));
}

// A's rules can be solved and B's cannot. The pass applies all or nothing, so A must not move to 3
// either, and the failure must persist until the metrics are read again.
void TestLayoutSolver::failedPass_keepsChildrenUntilRebuilt()
{
    Fixture f({300, 100}, {{10, 0, 40, 10}, {100, 0, 60, 10}});
    const QByteArray cycle = Horizontal(Rule(-1, leCenter, leCenter, rkOffset, 0),
                                        Rule(-1, leCenter, leCenter, rkOffset, 0));
    const QByteArray placed = Horizontal(Rule(-1, leLeft, leLeft, rkOffset, 3),
                                         Rule(-1, leWidth, leWidth, rkAbsolute, 5));
    f.Read({placed, cycle});
    QVERIFY_THROWS_EXCEPTION(ELayoutIncomplete, f.panel.DoLayout());
    int beforeLayout = 0;
    int afterLayout = 0;
    f.panel.BeforeLayout = [&](TLayoutPanel *) { ++beforeLayout; };
    f.panel.AfterLayout = [&](TLayoutPanel *) { ++afterLayout; };
    // Later passes apply nothing that no equation computed, and raise the same error again.
    f.panel.resize(250, 90);
    for (int pass = 0; pass < 2; ++pass) {
        try {
            f.panel.DoLayout();
            QFAIL("a later pass worked as if nothing had failed");
        } catch (const ELayoutIncomplete &error) {
            QCOMPARE(QString::fromUtf8(error.what()), "Too complicated layout metrics !");
        }
    }
    // Both later passes started, and neither finished.
    QCOMPARE(beforeLayout, 2);
    QCOMPARE(afterLayout, 0);
    QCOMPARE(f.children[0]->geometry(), QRect(10, 0, 40, 10));
    QCOMPARE(f.children[1]->geometry(), QRect(100, 0, 60, 10));

    // Metrics read again rebuild everything; here reading runs the pass itself.
    f.Read({placed, placed});
    // No DoLayout call precedes this: the single finished pass came from the second Read, whose
    // children already existed.
    QCOMPARE(afterLayout, 1);
    QCOMPARE(f.children[0]->geometry(), QRect(3, 0, 5, 10));
    QCOMPARE(f.children[1]->geometry(), QRect(3, 0, 5, 10));
}

// The bottom edge is the panel's last row - 1 - 0. With the top at 10, rows 10..98 make a height
// of 89.
void TestLayoutSolver::before_panelBottom()
{
    Fixture f({300, 100}, {{10, 10, 40, 10}});
    f.Read({Rule(-1, leLeft, leLeft, rkDesign, 0) + " " + Rule(-1, leTop, leTop, rkDesign, 0) +
            " " + Rule(-1, leWidth, leWidth, rkDesign, 0) + " " +
            Rule(-1, leBottom, leBottom, rkBefore, 0) + " 0 0 0 0"});
    f.panel.DoLayout();
    QCOMPARE(f.panel.MetricsAt(0)->BottomVar.Value, 98); // one row above the last row, 99
    QCOMPARE(f.children[0]->geometry(), QRect(10, 10, 40, 89));
}

// Vertically the child covers rows 3..12, so its centre is 7.5. Repeated rebuilding would show any
// rounding of that half as a creeping position; columns 7..27 have the whole centre 17.
void TestLayoutSolver::centeredDesign_staysAcrossRebuilds()
{
    Fixture f({300, 100}, {{7, 3, 21, 10}});
    f.Read({Rule(-1, leCenter, leCenter, rkDesign, 0) + " " +
            Rule(-1, leCenter, leCenter, rkDesign, 0) + " " +
            Rule(-1, leWidth, leWidth, rkDesign, 0) + " " +
            Rule(-1, leHeight, leHeight, rkDesign, 0) + " 0 0 0 0"});
    for (int i = 0; i < 5; ++i) {
        f.panel.ResetAllMetrics();
        f.panel.DoLayout();
        QCOMPARE(f.children[0]->geometry(), QRect(7, 3, 21, 10));
    }
}

// The same outside move has two outcomes. A has only design rules, so its new place is adopted;
// B's left edge comes from a rule, so it is computed afresh.
void TestLayoutSolver::movedChild_designStaysRelativeReturns()
{
    Fixture f({300, 100}, {{10, 10, 40, 10}, {0, 30, 20, 10}});
    f.Read({DefaultRules() + " 0 0 0 0",
            Horizontal(Rule(0, leLeft, leRight, rkAfter, 4), Rule(-1, leWidth, leWidth, 0, 0))});
    f.panel.DoLayout();
    QCOMPARE(f.children[1]->x(), 54);
    f.children[0]->move(100, 10); // becomes A's design place
    f.children[1]->move(0, 30);   // B is put back, after A's new place
    f.panel.DoLayout();
    QCOMPARE(f.children[0]->geometry(), QRect(100, 10, 40, 10));
    // A ends at 139, so B starts at 139 + 1 + 4 = 144.
    QCOMPARE(f.children[1]->geometry(), QRect(144, 30, 20, 10));
}

// One counter serves both callbacks, so a complete pass adds 2 and a skipped pass adds nothing.
void TestLayoutSolver::noPass_whenSuspendedOrEmpty()
{
    Fixture f({300, 100}, {{10, 10, 40, 10}});
    int events = 0;
    f.panel.BeforeLayout = [&](TLayoutPanel *) { ++events; };
    f.panel.AfterLayout = [&](TLayoutPanel *) { ++events; };
    f.panel.DoLayout(); // no entries
    QCOMPARE(events, 0);
    f.Read({Horizontal(Rule(-1, leLeft, leLeft, rkOffset, 0), Rule(-1, leWidth, leWidth, 0, 0))});
    f.panel.SuspendLayout();
    f.panel.DoLayout();
    QCOMPARE(events, 0);
    QCOMPARE(f.children[0]->x(), 10);
    f.panel.ResumeLayout();
    f.panel.DoLayout();
    // Resuming and the call after it account for one pass together, so ResumeLayout does not run
    // an extra one of its own.
    QCOMPARE(events, 2);
    QCOMPARE(f.children[0]->x(), 0);
}

QTEST_MAIN(TestLayoutSolver)
#include "tst_layoutsolver.moc"
