/*
 * Drives a layout panel through the events that make it lay out its children: showing, resizing,
 * adding, moving and removing. Except for the bottom-aligned bar, the tests read stored rules
 * first and create children with matching names afterwards, then compare geometry with coordinates
 * worked out by hand. Edges are inclusive, so a child at 10 that is 40 wide ends at 49. ShownPanel
 * counts passes through the BeforeLayout and AfterLayout callbacks. A panel that is not shown gets
 * no resize or move events from Qt, so tests using one start their first pass themselves.
 */
#include "LayoutTestSupport.h"
#include "layout/LayoutErrors.h"

#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using namespace vl::layout;

// Qt Test finds the private slots through the meta-object and runs them in declared order; a slot
// ending in _data supplies the rows for the slot of the same name without that ending.
class TestLayoutPanel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and each data row, so a MetricsFormat value
    // left by one cannot reach the next.
    void init() { MetricsFormat = 0; }
    void layoutEnabled_ignoredAtRunTime();
    void layoutEnabled_inDesignState();
    void removeMetrics_relinks_data();
    void removeMetrics_relinks();
    void dropStale_removesEveryDepartedChild();
    void lookups();
    void bottomAligned_insideBevel();
    void triggers_resizeAddRemoveMove();
    void movesOfAPass_runOneFollowUpOnly();
    void keptSize_neverLoops();
    void exceptionWhileApplying_restoresState();
    void failedPassFromWindowSystem_reported();
};

namespace {

// Builds one rule as six integers. rel is the index of the entry the rule refers to, or -1 for the
// panel itself, so 0 means the first entry, A. The third integer is fixed at 0 here.
QByteArray Rule(int rel, int edge, int relEdge, int kind, int value)
{
    return QByteArray::number(rel) + " " + QByteArray::number(edge) + " 0 " +
           QByteArray::number(relEdge) + " " + QByteArray::number(kind) + " " +
           QByteArray::number(value);
}

// Four rules that keep a child where it stands, followed by four zero limits, which means no
// limits.
const QByteArray Design = DefaultRules() + " 0 0 0 0";

// A panel shown off screen, so that the window system's resize and move events flow.
struct ShownPanel
{
    TLayoutPanel panel;
    int before = 0;
    int after = 0;

    ShownPanel()
    {
        panel.setAttribute(Qt::WA_DontShowOnScreen);
        panel.resize(300, 200);
        // On a mismatch QCOMPARE by default leaves only the lambda, so a wrong sender fails the
        // test and the pass also goes uncounted.
        panel.BeforeLayout = [this](TLayoutPanel *sender) {
            QCOMPARE(sender, &panel);
            ++before;
        };
        panel.AfterLayout = [this](TLayoutPanel *) { ++after; };
    }

    // Children are added before this call. Adding a child queues a pass, so the queue is emptied
    // here; otherwise a pass left over from setup could be counted by the test that follows.
    void Show()
    {
        panel.show();
        QCoreApplication::processEvents();
    }
};

// Child B placed after A with a gap of 4; its width as designed.
QByteArray AfterA()
{
    // The left edge is A's right edge + 1 + 4. With A at 10 and 40 wide, the right edge is 49 and
    // B starts at 54. The other three rules keep B's own top and size.
    return Rule(0, leLeft, leRight, rkAfter, 4) + " " + Rule(-1, leTop, leTop, rkDesign, 0) + " " +
           Rule(-1, leWidth, leWidth, rkDesign, 0) + " " +
           Rule(-1, leHeight, leHeight, rkDesign, 0) + " 0 0 0 0";
}

} // namespace

// Outside the design state, switching the layout off has no effect: LayoutEnabled() stays true and
// moving A still starts a pass.
void TestLayoutPanel::layoutEnabled_ignoredAtRunTime()
{
    ShownPanel p;
    ReadStored(p.panel, "(-10 2 'A' " + Design + " 'B' " + AfterA() + ")");
    QWidget *a = AddChild(p.panel, "A", {10, 10, 40, 10});
    QWidget *b = AddChild(p.panel, "B", {0, 30, 20, 10});
    p.Show();
    p.panel.SetLayoutEnabled(false);
    QVERIFY(p.panel.LayoutEnabled());
    a->move(100, 10);
    // A now covers 100..139, so B starts at 139 + 1 + 4 = 144.
    QCOMPARE(b->x(), 144);
}

// In the design state the switch does work. The test follows it through off, written, and on
// again, with B's x showing whether a pass ran: 0 as created, 54 once placed.
void TestLayoutPanel::layoutEnabled_inDesignState()
{
    TLayoutPanel panel;
    TLayoutPanelProbe::SetDesignState(panel, true);
    ReadStored(panel, "(-10 2 'A' " + Design + " 'B' " + AfterA() + ")");
    AddChild(panel, "A", {10, 10, 40, 10});
    QWidget *b = AddChild(panel, "B", {0, 30, 20, 10});

    panel.SetLayoutEnabled(false);
    QVERIFY(!panel.LayoutEnabled());
    TLayoutPanelProbe::SetWritingState(panel, true);
    QVERIFY(panel.LayoutEnabled()); // stored as True while written
    TLayoutPanelProbe::SetWritingState(panel, false);
    panel.DoLayout();
    QCOMPARE(b->x(), 0);

    panel.DoLayout(); // still off
    panel.SetLayoutEnabled(true);
    QVERIFY(panel.LayoutEnabled());
    // Switching on only marks the equations for rebuilding; the next pass, started here by
    // AlignControls, builds them, moves B and clears the mark.
    QVERIFY(panel.NeedRebuild());
    QCOMPARE(b->x(), 0); // setting it runs no pass
    panel.AlignControls(nullptr);
    QCOMPARE(b->x(), 54);
    QVERIFY(!panel.NeedRebuild());
}

// Each row gives B a different attachment and lets C depend on B. When B goes, C's rule takes over
// what B's rule referred to, while C's own kind and value stay.
void TestLayoutPanel::removeMetrics_relinks_data()
{
    QTest::addColumn<QByteArray>("rulesOfB");
    QTest::addColumn<QByteArray>("rulesOfC");
    QTest::addColumn<QByteArray>("relinkedRule"); // C's changed rule as written, B removed
    QTest::addColumn<int>("slot");
    QTest::addColumn<QRect>("boundsOfC");
    // A at 10, 10, 40 x 10; B at 60, 30, 20 x 10; C at 0, 50, 30 x 10.
    const QByteArray rest = Rule(-1, leTop, leTop, 0, 0) + " " + Rule(-1, leWidth, leWidth, 0, 0) +
                            " " + Rule(-1, leHeight, leHeight, 0, 0) + " 0 0 0 0";
    // C keeps its gap of 2 but is now measured from A's right edge: 49 + 1 + 2 = 52.
    QTest::newRow("attached to what B was attached to")
        << Rule(0, leLeft, leRight, rkAfter, 9) + " " + rest
        << Rule(1, leLeft, leRight, rkAfter, 2) + " " + rest << Rule(0, leLeft, leRight, 3, 2) << 0
        << QRect(52, 50, 30, 10);
    // B hung on the panel's left edge, so C does too: 0 + 1 + 2 = 3.
    QTest::newRow("attached to the panel's edge")
        << Rule(-1, leLeft, leLeft, rkOffset, 60) + " " + rest
        << Rule(1, leLeft, leRight, rkAfter, 2) + " " + rest << Rule(-1, leLeft, leLeft, 3, 2) << 0
        << QRect(3, 50, 30, 10);
    // A width cannot be handed on like an edge, so the rule becomes a design rule. The width kept
    // is the 20 that the first pass took from B, not the 30 C was created with.
    QTest::newRow("width taken from B is kept")
        << Rule(-1, leLeft, leLeft, rkOffset, 60) + " " + rest
        << Rule(-1, leLeft, leLeft, 0, 0) + " " + Rule(-1, leTop, leTop, 0, 0) + " " +
               Rule(1, leWidth, leWidth, rkOffset, 0) + " " + Rule(-1, leHeight, leHeight, 0, 0) +
               " 0 0 0 0"
        << Rule(-1, leWidth, leWidth, rkDesign, 0) << 2 << QRect(0, 50, 20, 10);
}

void TestLayoutPanel::removeMetrics_relinks()
{
    QFETCH(QByteArray, rulesOfB);
    QFETCH(QByteArray, rulesOfC);
    QFETCH(QByteArray, relinkedRule);
    QFETCH(int, slot);
    QFETCH(QRect, boundsOfC);
    TLayoutPanel panel;
    ReadStored(panel, "(-10 3 'A' " + Design + " 'B' " + rulesOfB + " 'C' " + rulesOfC + ")");
    AddChild(panel, "A", {10, 10, 40, 10});
    QWidget *b = AddChild(panel, "B", {60, 30, 20, 10});
    QWidget *c = AddChild(panel, "C", {0, 50, 30, 10});
    // This pass must come before the deletion: it gives C the geometry derived from B, which the
    // third row expects to survive.
    panel.DoLayout();
    delete b; // the entry goes at once, and a pass follows
    QCOMPARE(panel.MetricsCount(), 2);
    const QByteArray written = WrittenText(panel);
    // Skips the quoted name and the blank after it, so that the list starts at the first rule.
    // Slot 2 then covers integers 12 to 17.
    const QByteArray entryOfC = written.mid(written.indexOf("'C'") + 4);
    QCOMPARE(entryOfC.split(' ').mid(slot * 6, 6).join(' '), relinkedRule);
    QCOMPARE(c->geometry(), boundsOfC);
}

// The entries that leave are the first and the third, so the remaining ones shift between the two
// removals. B and D must survive in their stored order.
void TestLayoutPanel::dropStale_removesEveryDepartedChild()
{
    TLayoutPanel panel;
    ReadStored(panel, "(-10 4 'A' " + Design + " 'B' " + Design + " 'C' " + Design + " 'D' " +
                          Design + ")");
    QWidget *a = AddChild(panel, "A", {0, 0, 5, 5});
    AddChild(panel, "B", {0, 0, 5, 5});
    QWidget *c = AddChild(panel, "C", {0, 0, 5, 5});
    AddChild(panel, "D", {0, 0, 5, 5});
    panel.DoLayout();
    // Becomes the parent of A and C and deletes them when the test ends; the panel no longer owns
    // them.
    QWidget elsewhere;
    a->setParent(&elsewhere);
    c->setParent(&elsewhere);
    QCOMPARE(panel.MetricsCount(), 2);
    QCOMPARE(panel.MetricsAt(0)->Name, QByteArray("B"));
    QCOMPARE(panel.MetricsAt(1)->Name, QByteArray("D"));
}

// Lookups that find nothing answer with -1 or a null pointer instead of failing, both for an index
// just outside either end and for a widget that is no child of the panel.
void TestLayoutPanel::lookups()
{
    TLayoutPanel panel;
    ReadStored(panel, "(-10 2 'A' " + Design + " 'B' " + Design + ")");
    QWidget *a = AddChild(panel, "A", {0, 0, 5, 5});
    QWidget *b = AddChild(panel, "B", {0, 0, 5, 5});
    QWidget stranger;
    panel.DoLayout();
    QCOMPARE(panel.MetricsAt(-1), nullptr);
    QCOMPARE(panel.MetricsAt(panel.MetricsCount()), nullptr);
    QCOMPARE(panel.IndexOfChild(b), 1);
    QCOMPARE(panel.IndexOfChild(&stranger), -1);
    QCOMPARE(panel.IndexOfMetrics(a), 0);
    QCOMPARE(panel.FindMetrics(b), panel.MetricsAt(1));
    QCOMPARE(panel.FindMetrics(&stranger), nullptr);
}

// Needs no stored entries: SetBottomAligned alone places the bar. One pixel stays free at the
// left, right and bottom, and the bar keeps its height.
void TestLayoutPanel::bottomAligned_insideBevel()
{
    ShownPanel p;
    auto *bar = new QWidget(&p.panel);
    bar->setGeometry(1, 462, 662, 19);
    p.panel.SetBottomAligned(bar);
    p.panel.resize(664, 482);
    p.Show();
    QCOMPARE(bar->geometry(), QRect(1, 462, 662, 19));
    p.panel.resize(800, 600);
    // The width is 800 - 2 = 798 and the top is 600 - 1 - 19 = 580.
    QCOMPARE(bar->geometry(), QRect(1, 580, 798, 19));
}

// Takes one panel through each kind of trigger in turn, so later steps depend on the positions
// left by earlier ones. C is 10 percent of the panel's width: 30 of 300, then 40 of 400.
void TestLayoutPanel::triggers_resizeAddRemoveMove()
{
    ShownPanel p;
    ReadStored(p.panel, "(-10 3 'A' " + Design + " 'B' " + AfterA() + " 'C' " +
                            Rule(-1, leLeft, leLeft, 0, 0) + " " + Rule(-1, leTop, leTop, 0, 0) +
                            " " + Rule(-1, leWidth, leWidth, rkPercent, 10) + " " +
                            Rule(-1, leHeight, leHeight, 0, 0) + " 0 0 0 0)");
    QWidget *a = AddChild(p.panel, "A", {10, 10, 40, 10});
    QWidget *b = AddChild(p.panel, "B", {0, 30, 20, 10});
    QWidget *c = AddChild(p.panel, "C", {0, 50, 20, 10});
    p.Show();
    QCOMPARE(b->x(), 54);
    QCOMPARE(c->width(), 30);

    p.panel.resize(400, 200); // resizing
    QCOMPARE(c->width(), 40);

    a->move(20, 10); // moved from outside: A keeps its new place, B follows
    QCOMPARE(b->x(), 64);
    b->move(0, 30); // a child placed by rules goes back
    QCOMPARE(b->x(), 64);

    // Compared at once after the child is created and again after the queue has run, which shows
    // that adding a child defers the pass instead of running it inside the constructor.
    const int passes = p.before;
    auto *late = new QWidget(&p.panel); // added: a pass follows once the child is complete
    late->setObjectName("Late");
    QCOMPARE(p.before, passes);
    QCoreApplication::processEvents();
    QVERIFY(p.before > passes);

    delete c; // removed: its entry goes
    // A and B remain. The late child never had an entry, and neither its arrival nor the passes
    // since have made one.
    QCOMPARE(p.panel.MetricsCount(), 2);
    QCOMPARE(p.panel.FindMetrics(late), nullptr);
}

void TestLayoutPanel::movesOfAPass_runOneFollowUpOnly()
{
    ShownPanel p;
    ReadStored(p.panel, "(-10 2 'A' " + Design + " 'B' " + AfterA() + ")");
    QWidget *a = AddChild(p.panel, "A", {10, 10, 40, 10});
    AddChild(p.panel, "B", {0, 30, 20, 10});
    p.Show();
    // Clears the passes counted during showing, so that the figures below belong to single
    // actions.
    p.before = p.after = 0;
    p.panel.resize(310, 200); // nothing moves: one pass
    QCOMPARE(p.before, 1);
    p.before = 0;
    // The first pass moves B from 54 to 74. The second finds B already there, moves nothing and so
    // asks for no third.
    a->move(30, 10); // B moves within the pass: its move asks once more, after the pass
    QCOMPARE(p.before, 2);
    QCOMPARE(p.panel.SuspendCount(), 0);
}

void TestLayoutPanel::keptSize_neverLoops()
{
    ShownPanel p;
    // Centred as designed, with a height that the control refuses: every pass moves it.
    ReadStored(p.panel, "(-10 1 'A' " + Rule(-1, leLeft, leLeft, 0, 0) + " " +
                            Rule(-1, leCenter, leCenter, rkDesign, 0) + " " +
                            Rule(-1, leWidth, leWidth, 0, 0) + " " +
                            Rule(-1, leHeight, leHeight, rkAbsolute, 30) + " 0 0 0 0)");
    QWidget *a = AddChild(p.panel, "A", {10, 100, 40, 21});
    // Equal minimum and maximum heights make Qt cut the 30 rows asked for down to 21. The top edge
    // computed for 30 rows is still taken, so the centre shifts upwards and the next pass again
    // finds something to move.
    a->setFixedHeight(21);
    p.Show();
    p.before = 0;
    const int top = a->y();
    p.panel.resize(320, 200);
    QCOMPARE(p.before, 2); // the pass and one follow-up, no more
    // Shows that the passes really moved the child; without this, two passes could not be told
    // from a harmless repeat.
    QVERIFY(a->y() < top);
    QCoreApplication::processEvents();
    QCOMPARE(p.before, 2);
    QCOMPARE(a->height(), 21);
}

namespace {

// A child that fails while it is being moved.
class FailingChild : public QWidget
{
public:
    using QWidget::QWidget;
    // Off while the panel is set up, so that the first pass succeeds; a test switches it on when
    // the next move is to fail.
    bool fail = false;

protected:
    void moveEvent(QMoveEvent *) override
    {
        if (fail)
            throw std::runtime_error("move failed");
    }
};

} // namespace

// A child throws from its move event in the middle of a pass. The panel must release its
// suspension all the same, because a count above zero would block later passes.
void TestLayoutPanel::exceptionWhileApplying_restoresState()
{
    ShownPanel p;
    ReadStored(p.panel, "(-10 2 'A' " + Design + " 'B' " + AfterA() + ")");
    QWidget *a = AddChild(p.panel, "A", {10, 10, 40, 10});
    auto *b = new FailingChild(&p.panel);
    b->setObjectName("B");
    b->setGeometry(0, 30, 20, 10);
    p.Show();
    QCOMPARE(b->x(), 54);
    b->fail = true;
    p.panel.ResetAllMetrics();
    a->setGeometry(20, 10, 40, 10); // the pass it starts fails; the error is reported
    QCOMPARE(p.panel.SuspendCount(), 0);
    b->fail = false;
    a->move(30, 10); // passes run again
    // A now ends at 69, so a working pass puts B at 69 + 1 + 4 = 74.
    QCOMPARE(b->x(), 74);
    QCOMPARE(p.panel.SuspendCount(), 0);
}

// Both horizontal rules give only the centre, so no width can be found and the pass fails. Since
// Qt's event handling started it, the error arrives as a LayoutFailed signal rather than an
// exception.
void TestLayoutPanel::failedPassFromWindowSystem_reported()
{
    ShownPanel p;
    // Has to be connected before Show(), which already causes the first failure.
    QSignalSpy failures(&p.panel, &TLayoutPanel::LayoutFailed);
    ReadStored(p.panel, "(-10 1 'A' " + Rule(-1, leCenter, leCenter, rkOffset, 0) + " " +
                            Rule(-1, leTop, leTop, 0, 0) + " " +
                            Rule(-1, leCenter, leCenter, rkOffset, 0) + " " +
                            Rule(-1, leHeight, leHeight, 0, 0) + " 0 0 0 0)");
    QWidget *a = AddChild(p.panel, "A", {10, 10, 40, 10});
    p.Show(); // no exception leaves the event handling
    QVERIFY(failures.count() >= 1);
    // Showing may start more than one pass, so the count is taken as it stands and only the
    // increase caused by the resize is checked exactly.
    const qsizetype shown = failures.count();
    p.panel.resize(400, 300);
    // Every pass reports it again, until the equations are rebuilt; the child stays.
    QCOMPARE(failures.count(), shown + 1);
    for (const QList<QVariant> &failure : failures)
        QCOMPARE(failure.at(0).toString(), "Too complicated layout metrics !");
    QCOMPARE(a->geometry(), QRect(10, 10, 40, 10));
    QCOMPARE(p.after, 0);
}

// Creates the QApplication that widgets need. The moc output is included below because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestLayoutPanel)
#include "tst_layoutpanel.moc"
