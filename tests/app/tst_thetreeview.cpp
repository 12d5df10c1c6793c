#include "app/controls/OutlineModel.h"
#include "app/controls/THETreeView.h"

#include <QAbstractItemModelTester>
#include <QContextMenuEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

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
};

namespace {

// Root "Theme" with the given children.
void FillTheme(OutlineTree &tree, const QStringList &children)
{
    OutlineTree::Node root = tree.AppendChild(nullptr, "Theme");
    for (const QString &child : children)
        tree.AppendChild(root, child.toStdString());
}

// Checks every change the model passes on against the rules of Qt's item models.
struct ModelTester
{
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
    tree.AppendChild(tree.NodeAt(2), "Under A");
    const QModelIndex rootIndex = model.index(0, 0);
    QCOMPARE(ChildTexts(model, rootIndex), QStringList({"First", "A", "B"}));
    QCOMPARE(ChildTexts(model, model.index(1, 0, rootIndex)), QStringList({"Under A"}));
    QCOMPARE(model.parent(model.index(0, 0, model.index(1, 0, rootIndex))),
             model.index(1, 0, rootIndex));

    tree.DeleteNode(tree.NodeAt(2)); // "A" and its child
    QCOMPARE(ChildTexts(model, rootIndex), QStringList({"First", "B"}));
    tree.SetNodeText(tree.NodeAt(2), "B (note)");
    QCOMPARE(model.index(1, 0, rootIndex).data().toString(), QString("B (note)"));

    OutlineTree source;
    FillTheme(source, {"X"});
    tree.CopyNodesFrom(source);
    QCOMPARE(ChildTexts(model, model.index(0, 0)), QStringList({"X"}));
}

void TestTHETreeView::showsAndEditsWindows1252_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("latin") << QByteArray("caf\xe9") << QString::fromUtf8("café")
                           << QString::fromUtf8("naïve") << QByteArray("na\xefve");
    QTest::newRow("euro and quotes")
        << QByteArray("\x80 \x93x\x94") << QString::fromUtf8("€ “x”") << QString::fromUtf8("€5")
        << QByteArray("\x80"
                      "5");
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
    QVERIFY(view.model()->setData(index, typed));
    QCOMPARE(QByteArray::fromStdString(std::string(tree.NodeText(tree.NodeAt(0)))), stored);
}

void TestTHETreeView::sortTypeSortsOnceOnChange_data()
{
    QTest::addColumn<int>("sortType");
    QTest::addColumn<bool>("withHandler");
    QTest::addColumn<bool>("sorts");
    QTest::newRow("stNone") << int(THETreeView::stNone) << true << false;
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
        tree.SetCompareHandler([](const vl::OutlineNode &a, const vl::OutlineNode &b) {
            return a.Text().compare(b.Text());
        });
    }
    tree.AppendChild(nullptr, "b");
    tree.AppendChild(nullptr, "A");
    const auto type = THETreeView::TSortType(sortType);
    view.SetSortType(type);
    QCOMPARE(view.SortType(), type);
    QCOMPARE(tree.NodeText(tree.NodeAt(0)), std::string(sorts ? "A" : "b"));

    // Nothing keeps the tree sorted, and storing the same value again sorts nothing.
    tree.AppendChild(nullptr, "0");
    view.SetSortType(type);
    QCOMPARE(tree.NodeText(tree.NodeAt(2)), std::string("0"));
}

void TestTHETreeView::largeCommandResetsOnceAtItsEnd()
{
    OutlineTree tree;
    THETreeView view(tree);
    const ModelTester tester(view.model());
    FillTheme(tree, {});
    QSignalSpy resets(view.model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(view.model(), &QAbstractItemModel::rowsInserted);

    view.BeginCommand();
    const int added = OutlineModel::kFollowedChanges * 3;
    for (int i = 0; i < added; ++i)
        tree.AppendChild(tree.NodeAt(0), "child");
    QVERIFY(view.Model().IsHidden());
    QCOMPARE(inserts.count(), OutlineModel::kFollowedChanges);
    QCOMPARE(view.model()->rowCount(), 0);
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
    QCOMPARE(view.model()->rowCount(view.model()->index(0, 0)), added + 1);
}

void TestTHETreeView::rightPressKeepsSelection()
{
    OutlineTree tree;
    THETreeView view(tree);
    FillTheme(tree, {"A", "B"});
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
    QCOMPARE(view.SelectedNode(), tree.NodeAt(1));
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, onA);
    QCOMPARE(view.SelectedNode(), tree.NodeAt(1));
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
    connect(&view, &THETreeView::KeyPressed, [&] { atPress = view.SelectedNode(); });
    connect(&view, &THETreeView::KeyReleased, [&] { atRelease = view.SelectedNode(); });

    // "b" is a character key: keyboard search moves to "Beta" after the press signal.
    QTest::keyClick(&view, Qt::Key_B, {});
    QCOMPARE(atPress, tree.NodeAt(1));
    QCOMPARE(atRelease, tree.NodeAt(2));

    // An arrow key is no character: no press signal, a release signal all the same.
    atPress = nullptr;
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
    QTest::keyRelease(&view, Qt::Key_Return);
    QTest::keyRelease(&view, Qt::Key_Escape);
    QCOMPARE(released.size(), 0);
    QCOMPARE(input.size(), 0);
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
    QTest::newRow("Menu key, right click taken") << int(Qt::Key_Menu) << 0 << false;
}

void TestTHETreeView::menuKeysOpenTheMenu()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, mouseOpensMenu);
    OutlineTree tree;
    THETreeView view(tree);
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
    QTest::keyClick(&view, Qt::Key_F10);
    QCOMPARE(menus.size(), 1);

    // A right click opens the menu only where the tree has no other use for it.
    const QPoint at = view.visualRect(view.currentIndex()).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view.viewport(), &click);
    QCOMPARE(menus.size(), mouseOpensMenu ? 2 : 1);
}

void TestTHETreeView::dragScrollsInEdgeBands_data()
{
    QTest::addColumn<int>("fromBottom"); // y as distance from the outer height, or -1
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("accepts");
    QTest::addColumn<int>("steps");
    QTest::newRow("bottom band") << 5 << 0 << true << 1;
    QTest::newRow("just above bottom band") << 20 << 0 << true << 0;
    QTest::newRow("top band") << -1 << 5 << true << -1;
    QTest::newRow("top band edge") << -1 << 20 << true << 0;
    QTest::newRow("middle") << -1 << 60 << true << 0;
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
    bar->setValue(bar->maximum() / 2);
    const int before = bar->value();

    const int pointerY = fromBottom >= 0 ? view.height() - fromBottom : y;
    QMimeData data;
    QDragEnterEvent enter(QPoint(10, 60), Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(view.viewport(), &enter);
    QDragMoveEvent move(QPoint(10, pointerY), Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(view.viewport(), &move);
    QCOMPARE(move.isAccepted(), accepts);
    QCOMPARE(bar->value(), before); // queued, not at once
    QCoreApplication::processEvents();
    QCOMPARE(bar->value(), before + steps * bar->singleStep());
}

QTEST_MAIN(TestTHETreeView)
#include "tst_thetreeview.moc"
