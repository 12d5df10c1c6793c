/*
 * Tests the tree view and the item model that presents an OutlineTree to it. Changes are made on
 * the tree, the model passes them on, and the tests read them back through the model or the view;
 * edits go the other way through setData(). Nodes are addressed by NodeAt(), which counts depth
 * first from the root at 0, so an insert or a removal shifts the positions after it. A few tests
 * also look into Qt's private tree view data to check where a row search starts. The tree is
 * declared before its view in each test, so it is destroyed after it.
 */
#include "app/controls/tree/OutlineModel.h"
#include "app/controls/tree/THETreeView.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemModelTester>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QtTest>

#include <QtWidgets/private/qtreeview_p.h>

using vl::OutlineTree;

class TestTHETreeView : public QObject
{
    Q_OBJECT

private slots:
    void startsUnsortedWithEmptyTitle();
    void followsInsertsRemovalsAndTexts();
    void showsAndEditsWindows1252_data();
    void showsAndEditsWindows1252();
    void sortTypeSortsOnceOnChange_data();
    void sortTypeSortsOnceOnChange();
    void largeCommandResetsOnceAtItsEnd();
    void rightPressKeepsSelection();
    void keyPressSignalsBeforeTheTreeMoves();
    void releaseWithoutItsPressIsIgnored();
    void menuKeysOpenTheMenu_data();
    void menuKeysOpenTheMenu();
    void dragScrollsInEdgeBands_data();
    void dragScrollsInEdgeBands();
    void rowHintStartsWhereTheViewFindsTheRow_data();
    void rowHintStartsWhereTheViewFindsTheRow();
    void parentsExpandedTogetherEndAsOneByOne();
    void rememberedRowSizesFollowChanges_data();
    void rememberedRowSizesFollowChanges();
};

namespace {

// Root "Theme" with the given children.
void FillTheme(OutlineTree &tree, const QStringList &children)
{
    // The root gets position 0 and, as long as the children have none of their own, they follow as
    // 1, 2 and so on. The tests rely on these numbers.
    OutlineTree::Node root = tree.AppendChild(nullptr, "Theme");
    for (const QString &child : children)
        tree.AppendChild(root, child.toStdString());
}

// Checks every change the model passes on against the rules of Qt's item models.
struct ModelTester
{
    // In QtTest mode a broken rule counts as a failure of the running test. The tester has to
    // exist before the changes it should watch, so tests create it right after the view.
    explicit ModelTester(QAbstractItemModel *model)
        : tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest)
    {
    }
    QAbstractItemModelTester tester;
};

QStringList ChildTexts(const QAbstractItemModel &model, const QModelIndex &parent)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(parent); ++row)
        texts << model.index(row, 0, parent).data().toString();
    return texts;
}

// Root "Theme" with groups of three children each.
void FillGroups(OutlineTree &tree, int groups)
{
    // Each group takes four positions: group g stands at 1 + 4 * g, followed by its three
    // children. Group 10 is at 41 with its children at 42 to 44, and 300 groups end at position
    // 1200.
    OutlineTree::Node root = tree.AppendChild(nullptr, "Theme");
    for (int group = 0; group < groups; ++group) {
        OutlineTree::Node parent = tree.AppendChild(root, "group " + std::to_string(group));
        for (int child = 0; child < 3; ++child)
            tree.AppendChild(parent,
                             "child " + std::to_string(group) + "." + std::to_string(child));
    }
}

// Reaches the data behind a QTreeView through Qt's private headers. These carry no promise of
// compatibility, so callers may need changes when Qt is updated.
QTreeViewPrivate &PrivateOf(QTreeView &view)
{
    return *static_cast<QTreeViewPrivate *>(QObjectPrivate::get(&view));
}

} // namespace

void TestTHETreeView::startsUnsortedWithEmptyTitle()
{
    OutlineTree tree;
    THETreeView view(tree);
    QCOMPARE(view.SortType(), THETreeView::stNone);
    QVERIFY(view.PrintOutTitle().isEmpty());
    QCOMPARE(view.indentation(), 19);
    QVERIFY(view.uniformRowHeights());
    QCOMPARE(view.SelectedNode(), nullptr);
}

void TestTHETreeView::followsInsertsRemovalsAndTexts()
{
    OutlineTree tree;
    THETreeView view(tree);
    const ModelTester tester(view.model());
    const QAbstractItemModel &model = *view.model();
    FillTheme(tree, {"A", "B"});
    OutlineTree::Node root = tree.NodeAt(0);
    tree.PrependChild(root, "First");
    // "First" now has position 1, which moved "A" to 2.
    tree.AppendChild(tree.NodeAt(2), "Under A");
    const QModelIndex rootIndex = model.index(0, 0);
    QCOMPARE(ChildTexts(model, rootIndex), QStringList({"First", "A", "B"}));
    QCOMPARE(ChildTexts(model, model.index(1, 0, rootIndex)), QStringList({"Under A"}));
    // The way up has to lead to the same index as the way down, for a node two levels below the
    // root.
    QCOMPARE(model.parent(model.index(0, 0, model.index(1, 0, rootIndex))),
             model.index(1, 0, rootIndex));

    // Positions 2 and 3 go together, so "B" moves up to 2, where the next lines find it.
    tree.DeleteNode(tree.NodeAt(2)); // "A" and its child
    QCOMPARE(ChildTexts(model, rootIndex), QStringList({"First", "B"}));
    tree.SetNodeText(tree.NodeAt(2), "B (note)");
    QCOMPARE(model.index(1, 0, rootIndex).data().toString(), QString("B (note)"));

    OutlineTree source;
    FillTheme(source, {"X"});
    tree.CopyNodesFrom(source);
    // The root index is fetched anew, because the copy replaced the whole tree and the old index
    // may no longer be used.
    QCOMPARE(ChildTexts(model, model.index(0, 0)), QStringList({"X"}));
}

void TestTHETreeView::showsAndEditsWindows1252_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("stored");
    // Bytes in the tree are Windows-1252: 0xe9 is shown as é, and a typed ï is stored as 0xef.
    QTest::newRow("latin") << QByteArray("caf\xe9") << QString::fromUtf8("café")
                           << QString::fromUtf8("naïve") << QByteArray("na\xefve");
    // The literal is split after \x80 because a hex escape takes in all hex digits that follow,
    // and the 5 would become part of it.
    QTest::newRow("euro and quotes")
        << QByteArray("\x80 \x93x\x94") << QString::fromUtf8("€ “x”") << QString::fromUtf8("€5")
        << QByteArray("\x80"
                      "5");
    // The emoji takes two UTF-16 units in a QString but must become a single question mark, hence
    // "a?b?" and not three marks.
    QTest::newRow("no code becomes ?")
        << QByteArray("a") << QString("a") << QString::fromUtf8("a→b😀") << QByteArray("a?b?");
}

void TestTHETreeView::showsAndEditsWindows1252()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QByteArray, stored);
    OutlineTree tree;
    THETreeView view(tree);
    const ModelTester tester(view.model());
    tree.AppendChild(nullptr, bytes.toStdString());
    const QModelIndex index = view.model()->index(0, 0);
    QCOMPARE(index.data().toString(), shown);
    QVERIFY(index.flags() & Qt::ItemIsEditable);
    // The edit goes through the model as an editor in the view would send it, and the next check
    // reads the raw bytes from the tree.
    QVERIFY(view.model()->setData(index, typed));
    QCOMPARE(QByteArray::fromStdString(std::string(tree.NodeText(tree.NodeAt(0)))), stored);
}

void TestTHETreeView::sortTypeSortsOnceOnChange_data()
{
    QTest::addColumn<int>("sortType");
    QTest::addColumn<bool>("withHandler");
    QTest::addColumn<bool>("sorts");
    QTest::newRow("stNone") << int(THETreeView::stNone) << true << false;
    // Sorting by data needs the compare handler; without one the order stays as it is. The row for
    // stBoth shows that it sorts even without a handler.
    QTest::newRow("stData without handler") << int(THETreeView::stData) << false << false;
    QTest::newRow("stData with handler") << int(THETreeView::stData) << true << true;
    QTest::newRow("stText") << int(THETreeView::stText) << false << true;
    QTest::newRow("stBoth") << int(THETreeView::stBoth) << false << true;
}

void TestTHETreeView::sortTypeSortsOnceOnChange()
{
    QFETCH(int, sortType);
    QFETCH(bool, withHandler);
    QFETCH(bool, sorts);
    OutlineTree tree;
    THETreeView view(tree);
    const ModelTester tester(view.model());
    if (withHandler) {
        // Like a string comparison, the handler returns a negative number, zero or a positive
        // number.
        tree.SetCompareHandler([](const vl::OutlineNode &a, const vl::OutlineNode &b) {
            return a.Text().compare(b.Text());
        });
    }
    // Added in the wrong order, so "A" in front afterwards means that a sort took place.
    tree.AppendChild(nullptr, "b");
    tree.AppendChild(nullptr, "A");
    const auto type = THETreeView::TSortType(sortType);
    view.SetSortType(type);
    QCOMPARE(view.SortType(), type);
    QCOMPARE(tree.NodeText(tree.NodeAt(0)), std::string(sorts ? "A" : "b"));

    // Nothing keeps the tree sorted, and storing the same value again sorts nothing.
    tree.AppendChild(nullptr, "0");
    // "0" sorts before both other texts, so it would move to the front if setting the same type
    // sorted again. It has to stay last, at position 2.
    view.SetSortType(type);
    QCOMPARE(tree.NodeText(tree.NodeAt(2)), std::string("0"));
}

void TestTHETreeView::largeCommandResetsOnceAtItsEnd()
{
    OutlineTree tree;
    THETreeView view(tree);
    const ModelTester tester(view.model());
    FillTheme(tree, {});
    // The spies are created after the root was added, so they count just what the commands below
    // cause.
    QSignalSpy resets(view.model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(view.model(), &QAbstractItemModel::rowsInserted);

    view.BeginCommand();
    // Three times the number of changes that the model follows one by one, so the limit is passed
    // in the middle of the command.
    const int added = OutlineModel::kFollowedChanges * 3;
    for (int i = 0; i < added; ++i)
        tree.AppendChild(tree.NodeAt(0), "child");
    QVERIFY(view.Model().IsHidden());
    // Inserts are announced up to the limit. After that the model resets, hides its rows and
    // reports none until the command ends.
    QCOMPARE(inserts.count(), OutlineModel::kFollowedChanges);
    QCOMPARE(view.model()->rowCount(), 0);
    // Asked for while there are no rows to expand, so the view has to remember it and carry it out
    // when the rows are back.
    view.ExpandAll();
    view.EndCommand();

    QVERIFY(!view.Model().IsHidden());
    QCOMPARE(resets.count(), 2); // hidden once, shown once
    QCOMPARE(view.model()->rowCount(view.model()->index(0, 0)), added);
    QVERIFY(view.isExpanded(view.model()->index(0, 0)));

    // A small command is followed change by change.
    view.BeginCommand();
    tree.AppendChild(tree.NodeAt(0), "one more");
    view.EndCommand();
    QCOMPARE(resets.count(), 2);
    // The command limit counts anew for each command: this single insert is followed directly,
    // without another reset.
    QCOMPARE(view.model()->rowCount(view.model()->index(0, 0)), added + 1);
}

void TestTHETreeView::rightPressKeepsSelection()
{
    OutlineTree tree;
    THETreeView view(tree);
    FillTheme(tree, {"A", "B"});
    // Without this the children would have no visible rectangle to click on.
    view.expandAll();
    view.resize(200, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QModelIndex root = view.model()->index(0, 0);
    const QPoint onA = view.visualRect(view.model()->index(0, 0, root)).center();
    const QPoint onB = view.visualRect(view.model()->index(1, 0, root)).center();
    QSignalSpy downs(&view, &THETreeView::MouseDown);

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, onA);
    QCOMPARE(view.SelectedNode(), tree.NodeAt(1));
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, onB);
    // A right press on another row must leave "A" selected; the press on "A" itself changes
    // nothing either.
    QCOMPARE(view.SelectedNode(), tree.NodeAt(1));
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, onA);
    QCOMPARE(view.SelectedNode(), tree.NodeAt(1));
    // The signal is sent for right presses too, although they do not select. Its first argument is
    // the button.
    QCOMPARE(downs.count(), 3);
    QCOMPARE(downs.last().first().value<Qt::MouseButton>(), Qt::RightButton);
}

void TestTHETreeView::keyPressSignalsBeforeTheTreeMoves()
{
    OutlineTree tree;
    THETreeView view(tree);
    FillTheme(tree, {"Alpha", "Beta"});
    view.expandAll();
    view.SelectNode(tree.NodeAt(1));
    vl::OutlineNode *atPress = nullptr;
    vl::OutlineNode *atRelease = nullptr;
    // The handlers note which node is selected at the moment of each signal, which shows the order
    // of signal and move.
    connect(&view, &THETreeView::KeyPressed, [&] { atPress = view.SelectedNode(); });
    connect(&view, &THETreeView::KeyReleased, [&] { atRelease = view.SelectedNode(); });

    // "b" is a character key: keyboard search moves to "Beta" after the press signal.
    QTest::keyClick(&view, Qt::Key_B, {});
    QCOMPARE(atPress, tree.NodeAt(1));
    QCOMPARE(atRelease, tree.NodeAt(2));

    // An arrow key is no character: no press signal, a release signal all the same.
    atPress = nullptr;
    // Clearing atPress first matters: a node left from the key before would look like a press
    // signal. The arrow moves the selection back from "Beta" to "Alpha".
    QTest::keyClick(&view, Qt::Key_Up, {});
    QCOMPARE(atPress, nullptr);
    QCOMPARE(atRelease, tree.NodeAt(1));
}

// The key that closed a box elsewhere is released on the tree: no signal, so no preview.
void TestTHETreeView::releaseWithoutItsPressIsIgnored()
{
    OutlineTree tree;
    THETreeView view(tree);
    FillTheme(tree, {"Alpha"});
    QSignalSpy released(&view, &THETreeView::KeyReleased);
    QSignalSpy input(&view, &THETreeView::InputReceived);
    // No press came before these releases, as when a box elsewhere was closed with the key going
    // down.
    QTest::keyRelease(&view, Qt::Key_Return);
    QTest::keyRelease(&view, Qt::Key_Escape);
    QCOMPARE(released.size(), 0);
    QCOMPARE(input.size(), 0);
    // A full click sends one signal of each kind. The release that follows has no press left to
    // belong to, so the count stays at one.
    QTest::keyClick(&view, Qt::Key_Down);
    QCOMPARE(released.size(), 1);
    QCOMPARE(input.size(), 1);
    QTest::keyRelease(&view, Qt::Key_Down);
    QCOMPARE(released.size(), 1);
}

void TestTHETreeView::menuKeysOpenTheMenu_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("mouseOpensMenu");
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << true;
    QTest::newRow("Menu key") << int(Qt::Key_Menu) << 0 << true;
    // Here the right button is used for something else, but the key must still open the menu.
    QTest::newRow("Menu key, right click taken") << int(Qt::Key_Menu) << 0 << false;
}

void TestTHETreeView::menuKeysOpenTheMenu()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, mouseOpensMenu);
    OutlineTree tree;
    THETreeView view(tree);
    // With this policy the view emits customContextMenuRequested instead of showing a menu, so the
    // spy can count the requests.
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    view.SetMouseOpensMenu(mouseOpensMenu);
    FillTheme(tree, {"Alpha", "Beta"});
    view.expandAll();
    view.resize(200, 200);
    view.SelectNode(tree.NodeAt(2));
    QSignalSpy menus(&view, &QWidget::customContextMenuRequested);
    QTest::keyClick(&view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(menus.size(), 1);
    // At the current node, in the viewport's coordinates, as a right click there would be.
    const QRect shown = view.visualRect(view.currentIndex()).intersected(view.viewport()->rect());
    QVERIFY(shown.contains(menus.first().first().toPoint()));
    // F10 without Shift must not open the menu.
    QTest::keyClick(&view, Qt::Key_F10);
    QCOMPARE(menus.size(), 1);

    // A right click opens the menu only where the tree has no other use for it.
    const QPoint at = view.visualRect(view.currentIndex()).center();
    // A context menu event with the mouse as its reason, sent to the viewport directly. It adds a
    // second request if the mouse may open the menu; otherwise the count stays at one.
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view.viewport(), &click);
    QCOMPARE(menus.size(), mouseOpensMenu ? 2 : 1);
}

void TestTHETreeView::dragScrollsInEdgeBands_data()
{
    // At a view height of 150, a distance of 5 gives y = 145 inside the bottom band, and 20 gives
    // y = 130 just above it. A negative distance means that the column y is used as it is.
    QTest::addColumn<int>("fromBottom"); // y as distance from the outer height, or -1
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("accepts");
    QTest::addColumn<int>("steps");
    QTest::newRow("bottom band") << 5 << 0 << true << 1;
    QTest::newRow("just above bottom band") << 20 << 0 << true << 0;
    QTest::newRow("top band") << -1 << 5 << true << -1;
    // The top band ends before y = 20, so this position no longer scrolls.
    QTest::newRow("top band edge") << -1 << 20 << true << 0;
    QTest::newRow("middle") << -1 << 60 << true << 0;
    // Over a place that refuses the drop, the bands do not scroll.
    QTest::newRow("bottom band, drop refused") << 5 << 0 << false << 0;
    QTest::newRow("top band, drop refused") << -1 << 5 << false << 0;
}

void TestTHETreeView::dragScrollsInEdgeBands()
{
    QFETCH(int, fromBottom);
    QFETCH(int, y);
    QFETCH(bool, accepts);
    QFETCH(int, steps);
    OutlineTree tree;
    THETreeView view(tree);
    QStringList many;
    for (int i = 0; i < 100; ++i)
        many << QString::number(i);
    FillTheme(tree, many);
    view.expandAll();
    view.resize(150, 150);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.SetDragOverHandler([accepts](QDragMoveEvent &) { return accepts; });
    QScrollBar *bar = view.verticalScrollBar();
    // The middle leaves room in both directions, so a step up or down is not cut off at an end.
    bar->setValue(bar->maximum() / 2);
    const int before = bar->value();

    const int pointerY = fromBottom >= 0 ? view.height() - fromBottom : y;
    // The drag events hold just a pointer to this object, so it has to outlive them.
    QMimeData data;
    // Qt passes drag moves on to a widget that accepted the drag when it entered, so the enter
    // event goes first. Its y of 60 lies outside both bands.
    QDragEnterEvent enter(QPoint(10, 60), Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(view.viewport(), &enter);
    QDragMoveEvent move(QPoint(10, pointerY), Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(view.viewport(), &move);
    QCOMPARE(move.isAccepted(), accepts);
    QCOMPARE(bar->value(), before); // queued, not at once
    // Lets the queued scroll step run. One step is the scroll bar's single step, and steps gives
    // the direction, -1 being up.
    QCoreApplication::processEvents();
    QCOMPARE(bar->value(), before + steps * bar->singleStep());
}

void TestTHETreeView::rowHintStartsWhereTheViewFindsTheRow_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("hinted");
    // 1 + 300 * 4 nodes, every group expanded but the one named.
    QTest::newRow("first row") << 0 << "" << true;
    QTest::newRow("last row") << 1200 << "" << true;
    // Position 601 is 1 + 4 * 150, so this is the row of group 150 itself.
    QTest::newRow("row in the middle") << 601 << "" << true;
    QTest::newRow("row after a collapsed group") << 1200 << "collapse 10" << true;
    // Position 43 is the second child of group 10, which has no row while the group is collapsed.
    QTest::newRow("row under a collapsed group") << 43 << "collapse 10" << false;
    QTest::newRow("rows waiting to be laid out") << 1200 << "pending" << false;
    QTest::newRow("position not known after an insert") << 1200 << "insert" << false;
}

void TestTHETreeView::rowHintStartsWhereTheViewFindsTheRow()
{
    QFETCH(int, position);
    QFETCH(QString, state);
    QFETCH(bool, hinted);
    OutlineTree tree;
    FillGroups(tree, 300);
    THETreeView view(tree);
    view.ExpandAll();
    view.resize(200, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Makes the positions known before the hint is asked for. The row "insert" makes them
    // uncertain again afterwards.
    tree.CompleteIndex([] { return false; });
    // Taken before the tree changes, because the insert under group 0 shifts the positions that
    // follow.
    OutlineTree::Node node = tree.NodeAt(position);
    if (state == "collapse 10")
        view.collapse(view.Model().IndexOf(tree.TopLevelNode(0)->Child(10)));
    if (state == "insert")
        tree.AppendChild(tree.NodeAt(1), "added");
    const QModelIndex index = view.Model().IndexOf(node);
    view.indexAt(QPoint(0, 0)); // lays out what is pending
    if (state == "pending")
        view.BeginViewRestore();

    QTreeViewPrivate &d = PrivateOf(view);
    // A row that no expected hint points to, so an unchanged value means that no hint was given.
    constexpr int kElsewhere = 1;
    // Qt's search for the row of an index starts from this member, and HintRow works by setting
    // it.
    d.lastViewedItem = kElsewhere;
    view.HintRow(index);
    // Saved before viewIndex() is called below, since that search may itself change the member.
    const int start = d.lastViewedItem;
    if (!hinted) {
        QCOMPARE(start, kElsewhere);
        return;
    }
    const int row = d.viewIndex(index);
    QVERIFY(row >= 0);
    // With group 10 collapsed, three rows are missing, so position 1200 is expected at row 1197
    // and not at its position in the tree.
    QCOMPARE(start, row);
    QCOMPARE(d.viewItems.at(start).index, index);
}

void TestTHETreeView::parentsExpandedTogetherEndAsOneByOne()
{
    // Two views of the same outline, all collapsed: one expands a deep node's parents at
    // once, the other one by one. The column's width and the scroll bars must agree.
    OutlineTree trees[2];
    THETreeView *views[2];
    // Declared after the trees, so the views are destroyed first.
    std::unique_ptr<THETreeView> owned[2];
    QModelIndex deep[2];
    for (int i = 0; i < 2; ++i) {
        OutlineTree::Node parent = trees[i].AppendChild(nullptr, "Theme");
        for (int level = 0; level < 5; ++level) {
            // Texts grow with the level and the sibling, from an empty one up to 51 letters at
            // level 4. The column therefore gets wider as deeper levels are expanded.
            for (int sibling = 0; sibling < 20; ++sibling)
                trees[i].AppendChild(parent, std::string(level * 8 + sibling, 'w'));
            // The last child carries the next level, so the chain ends at "level 4", five levels
            // below the root.
            parent = trees[i].AppendChild(parent, "level " + std::to_string(level));
        }
        owned[i] = std::make_unique<THETreeView>(trees[i]);
        views[i] = owned[i].get();
        views[i]->resize(200, 150);
        views[i]->show();
        QVERIFY(QTest::qWaitForWindowExposed(views[i]));
        deep[i] = views[i]->Model().IndexOf(parent);
    }
    views[0]->ExpandParentsOf(deep[0]);
    std::vector<QModelIndex> above;
    // The walk goes from the node upwards. Inserting at the front turns the order round, so the
    // outermost parent is expanded first.
    for (QModelIndex parent = deep[1].parent(); parent.isValid(); parent = parent.parent())
        above.insert(above.begin(), parent);
    for (const QModelIndex &parent : above)
        views[1]->expand(parent);
    // As a find shows the node.
    for (int i = 0; i < 2; ++i)
        views[i]->scrollTo(deep[i], QAbstractItemView::PositionAtCenter);
    // Lets delayed layouts and scroll bar updates finish in both views before they are compared.
    QCoreApplication::processEvents();

    QVERIFY(views[0]->isExpanded(deep[0].parent()));
    QCOMPARE(views[0]->header()->sectionSize(0), views[1]->header()->sectionSize(0));
    // Wider than the view itself, so the long rows really took part in the measuring and there is
    // something to scroll sideways.
    QVERIFY(views[0]->header()->sectionSize(0) > 200);
    QCOMPARE(views[0]->verticalScrollBar()->maximum(), views[1]->verticalScrollBar()->maximum());
    QCOMPARE(views[0]->horizontalScrollBar()->maximum(),
             views[1]->horizontalScrollBar()->maximum());
    QCOMPARE(views[0]->verticalScrollBar()->value(), views[1]->verticalScrollBar()->value());
    QCOMPARE(views[0]->visualRect(deep[0]), views[1]->visualRect(deep[1]));
}

void TestTHETreeView::rememberedRowSizesFollowChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("text made longer") << "longer";
    QTest::newRow("long node deleted, short one added") << "replace";
    QTest::newRow("font made larger") << "font";
}

void TestTHETreeView::rememberedRowSizesFollowChanges()
{
    // The column sized to its contents is measured from the rows' remembered sizes: after each
    // change it must be as wide as in a view that never saw the rows before.
    QFETCH(QString, change);
    const std::string longText(60, 'w');
    // Builds the outline as it is before the change or as it should be afterwards. The second form
    // fills the reference view, which meets the rows for the first time.
    const auto build = [&](OutlineTree &tree, bool changed) {
        OutlineTree::Node root = tree.AppendChild(nullptr, "Theme");
        tree.AppendChild(root, "short");
        if (change == "longer")
            tree.AppendChild(root, changed ? longText : "mid");
        else if (change == "replace")
            tree.AppendChild(root, changed ? "tiny" : longText);
        else
            tree.AppendChild(root, longText);
    };
    QFont larger = QApplication::font();
    larger.setPointSize(larger.pointSize() * 2);
    // Returns the result of waiting instead of checking it here, because QVERIFY leaves a function
    // with a plain return and cannot be used where a value is expected.
    const auto show = [&](THETreeView &view, bool changed) {
        if (changed && change == "font")
            view.setFont(larger);
        view.ExpandAll();
        view.resize(200, 150);
        view.show();
        return QTest::qWaitForWindowExposed(&view);
    };

    OutlineTree tree;
    build(tree, false);
    THETreeView view(tree);
    QVERIFY(show(view, false));
    const int before = view.header()->sectionSize(0);
    OutlineTree::Node root = tree.NodeAt(0);
    if (change == "longer") {
        tree.SetNodeText(root->Child(1), longText);
    } else if (change == "replace") {
        // The widest row goes and a short one takes its place, so the column has to shrink; a size
        // remembered for the deleted node would keep it wide.
        tree.DeleteNode(root->Child(1));
        tree.AppendChild(root, "tiny");
    } else {
        // The texts stay the same, but sizes measured with the old font are no longer right.
        view.setFont(larger);
    }
    // Gives the view a chance to do any layout that it put off until control returns to the event
    // loop.
    QCoreApplication::processEvents();

    OutlineTree fresh;
    build(fresh, true);
    THETreeView reference(fresh);
    QVERIFY(show(reference, true));
    // Makes sure that the change affects the width at all. Otherwise a view that kept its old
    // sizes would pass the comparison below.
    QVERIFY(reference.header()->sectionSize(0) != before);
    QCOMPARE(view.header()->sectionSize(0), reference.header()->sectionSize(0));
}

// Views, fonts and key events need a QApplication, which this main function creates before the
// tests run.
QTEST_MAIN(TestTHETreeView)
#include "tst_thetreeview.moc"
