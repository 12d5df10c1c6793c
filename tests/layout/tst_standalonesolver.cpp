// The solver on its own: rules, bounds and a client rectangle in, bounds out; no widgets and
// no application object.
#include "LayoutTestSupport.h"
#include "layout/LayoutErrors.h"
#include "layout/LayoutSolver.h"

#include <QTest>

using namespace vl::layout;

Q_DECLARE_METATYPE(vl::layout::TEdgeRule)

class TestStandaloneSolver : public QObject
{
    Q_OBJECT

private slots:
    void percentWidths_roundHalfToEven();
    void equationOfOneRule_data();
    void equationOfOneRule();
    void failure_raisedAgainUntilRebuilt();
    void movedDesignChild_rebuildsWithNewBounds();
};

namespace {

// The solver compares controls, it never uses them: these addresses stand for children.
QWidget *Child(int index)
{
    static int tokens[4];
    return reinterpret_cast<QWidget *>(&tokens[index]);
}

TEdgeRule Rule(int rel, quint8 edge, quint8 relEdge, quint8 kind, qint32 value)
{
    TEdgeRule rule;
    rule.RelControl = rel < 0 ? nullptr : Child(rel);
    rule.Edge = edge;
    rule.RelEdge = relEdge;
    rule.RelKind = kind;
    rule.Value = value;
    return rule;
}

// Entries for children 0, 1, ...: every rule as designed, the horizontal ones as given.
struct Entries
{
    TMetricsList list;

    TChildMetrics &Add(const TEdgeRule &slot0, const TEdgeRule &slot2)
    {
        const int index = static_cast<int>(list.size());
        list.push_back(std::make_unique<TChildMetrics>(Child(index), DefaultMetrics));
        list.back()->Rules[0] = slot0;
        list.back()->Rules[2] = slot2;
        return *list.back();
    }
};

const TEdgeRule WidthAsDesigned = Rule(-1, leWidth, leWidth, rkDesign, 0);

// "Target = terms + constant", with the entry's edges as L, T, R, B and the panel's as PL, PT,
// PR, PB.
QString Describe(const TConstraint &n, const TChildMetrics &entry, const TLayoutSolver &solver)
{
    const auto name = [&](const TEdgeVar *var) {
        const char *const own[] = {"L", "T", "R", "B"};
        const char *const panel[] = {"PL", "PT", "PR", "PB"};
        for (int i = 0; i < 4; ++i) {
            if (var == &const_cast<TChildMetrics &>(entry).Var(i))
                return QString(own[i]);
            if (var == &TLayoutSolverProbe::PanelVar(solver, i))
                return QString(panel[i]);
        }
        return QStringLiteral("?");
    };
    QString text = name(n.Target) + " =";
    for (int i = 0; i < n.VarCount(); ++i)
        text += QStringLiteral(" %1*%2").arg(n.Coefs[i]).arg(name(n.Vars[i]));
    return text + QStringLiteral(" %1").arg(n.Constant);
}

} // namespace

void TestStandaloneSolver::percentWidths_roundHalfToEven()
{
    Entries entries;
    const TEdgeRule half = Rule(-1, leWidth, leWidth, rkPercent, 50);
    entries.Add(Rule(-1, leLeft, leLeft, rkOffset, 0), half);
    entries.Add(Rule(0, leLeft, leRight, rkAfter, 0), half);
    TLayoutSolver solver(entries.list);
    solver.MarkForRebuild();
    solver.Solve(QRect(0, 0, 465, 461), {QRect(0, 0, 10, 10), QRect(0, 0, 10, 10)});
    QCOMPARE(TLayoutSolverProbe::PanelVar(solver, 2).Value, 464);
    QCOMPARE(TLayoutSolverProbe::PanelVar(solver, 3).Value, 460);
    // 231.5 gives 232; the sibling's 464.5 gives 464.
    QCOMPARE(TLayoutSolver::BoundsOf(*entries.list[0]), QRect(0, 0, 233, 10));
    QCOMPARE(TLayoutSolver::BoundsOf(*entries.list[1]), QRect(233, 0, 232, 10));
}

void TestStandaloneSolver::equationOfOneRule_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<TEdgeRule>("rule");
    QTest::addColumn<QString>("equation");
    // The centre is the mean of the edges: every term doubles, the other edge comes in at -1.
    QTest::newRow("centre on the panel's centre")
        << 0 << Rule(-1, leCenter, leCenter, rkOffset, 3) << "L = 1*PL 1*PR -1*R 6";
    // Edges are inclusive: a width of 30 puts the right edge 29 past the left one.
    QTest::newRow("absolute width")
        << 2 << Rule(-1, leWidth, leWidth, rkAbsolute, 30) << "R = 1*L 29";
    QTest::newRow("width in the first rule")
        << 0 << Rule(-1, leWidth, leWidth, rkAbsolute, 30) << "L = 1*R -29";
    // The panel's width is PR - PL + 1, and the whole of it is scaled.
    QTest::newRow("half the panel's width")
        << 2 << Rule(-1, leWidth, leWidth, rkPercent, 50) << "R = 0.5*PR -0.5*PL 1*L -0.5";
    QTest::newRow("before the panel's bottom")
        << 2 << Rule(-1, leRight, leRight, rkBefore, 4) << "R = 1*PR -5";
}

void TestStandaloneSolver::equationOfOneRule()
{
    QFETCH(int, slot);
    QFETCH(TEdgeRule, rule);
    QFETCH(QString, equation);
    Entries entries;
    TChildMetrics &entry = entries.Add(Rule(-1, leLeft, leLeft, rkOffset, 0), WidthAsDesigned);
    TLayoutSolver solver(entries.list);
    TLayoutSolverProbe::BuildEquation(solver, entry, rule, slot, QRect(0, 0, 10, 10));
    QCOMPARE(TLayoutSolverProbe::PendingCount(solver), 1);
    QCOMPARE(Describe(*TLayoutSolverProbe::PendingAt(solver, 0), entry, solver), equation);
}

void TestStandaloneSolver::failure_raisedAgainUntilRebuilt()
{
    Entries entries;
    const TEdgeRule centre = Rule(-1, leCenter, leCenter, rkOffset, 0);
    TChildMetrics &entry = entries.Add(centre, centre);
    TLayoutSolver solver(entries.list);
    solver.MarkForRebuild();
    const QRect client(0, 0, 300, 100);
    const std::vector<QRect> bounds{QRect(10, 0, 40, 10)};
    for (int pass = 0; pass < 3; ++pass) {
        QVERIFY_THROWS_EXCEPTION(ELayoutIncomplete, solver.Solve(client, bounds));
        QVERIFY(!solver.NeedRebuild());
        QCOMPARE(TLayoutSolverProbe::PendingCount(solver) + TLayoutSolverProbe::SolvedCount(solver),
                 0);
    }
    entry.Rules[2] = Rule(-1, leWidth, leWidth, rkAbsolute, 20);
    solver.ResetMetrics(entry);
    solver.Solve(client, bounds);
    QCOMPARE(TLayoutSolver::BoundsOf(entry), QRect(140, 0, 20, 10));
    solver.Solve(client, bounds); // and stays working
}

void TestStandaloneSolver::movedDesignChild_rebuildsWithNewBounds()
{
    Entries entries;
    entries.Add(Rule(-1, leLeft, leLeft, rkDesign, 0), WidthAsDesigned);
    entries.Add(Rule(0, leLeft, leRight, rkAfter, 4), WidthAsDesigned);
    TLayoutSolver solver(entries.list);
    solver.MarkForRebuild();
    const QRect client(0, 0, 300, 100);
    solver.Solve(client, {QRect(10, 10, 40, 10), QRect(0, 30, 20, 10)});
    QCOMPARE(TLayoutSolver::BoundsOf(*entries.list[1]), QRect(54, 30, 20, 10));
    QVERIFY(!TLayoutSolverProbe::ChangesDetected(solver,
                                                 {QRect(10, 10, 40, 10), QRect(54, 30, 20, 10)}));
    // The first child moved: its new place is its design place, and the second follows.
    const std::vector<QRect> moved{QRect(100, 10, 40, 10), QRect(54, 30, 20, 10)};
    QVERIFY(TLayoutSolverProbe::ChangesDetected(solver, moved));
    solver.Solve(client, moved);
    QCOMPARE(TLayoutSolver::BoundsOf(*entries.list[0]), QRect(100, 10, 40, 10));
    QCOMPARE(TLayoutSolver::BoundsOf(*entries.list[1]), QRect(144, 30, 20, 10));
}

QTEST_APPLESS_MAIN(TestStandaloneSolver)
#include "tst_standalonesolver.moc"
