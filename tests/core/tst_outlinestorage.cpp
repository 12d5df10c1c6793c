// Where an outline keeps its nodes and texts: views of held text blocks, copies of anything
// else, and texts that stay right when the storage reuses freed nodes and moves its copies.

#include "core/outline/MemoryBudget.h"
#include "core/outline/OutlineTree.h"
#include "support/OutlineText.h"

#include <QTest>

#include <memory>
#include <string>

using namespace vl;

namespace {

bool LiesIn(std::string_view text, const std::string &block)
{
    return text.data() >= block.data() && text.data() + text.size() <= block.data() + block.size();
}

} // namespace

class TestOutlineStorage : public QObject
{
    Q_OBJECT

private slots:
    void textsOfHeldBlocksAreViews();
    void heldBlockOutlivesItsReader();
    void unusedBlocksAreLetGo();
    void textsSurviveFreeingAndReuse();
    void onlyLongCopiesAreShared();
    void childrenInEveryOrder();
};

// A line of a held block is kept as a view and charged nothing for its text; anything else,
// and a text that only begins in the block, is copied and charged.
void TestOutlineStorage::textsOfHeldBlocksAreViews()
{
    auto block = std::make_shared<const std::string>("IMAGEFILE a.bmp\r\nIMAGEFILE b.bmp\r\n");
    const std::string_view lines(*block);
    MemoryBudget budget(1 << 20);
    OutlineTree tree;
    tree.UseMemoryBudget(budget);
    tree.HoldTextBlocks({block});
    OutlineNode *root = tree.AppendChild(nullptr, "Theme");
    const std::size_t rootOnly = budget.Used();
    OutlineNode *view = tree.AppendChild(root, lines.substr(0, 15));
    QVERIFY(LiesIn(view->Text(), *block));
    QCOMPARE(budget.Used(), rootOnly + OutlineTree::kNodeBytes);

    const std::string outside(lines.substr(17, 15));
    OutlineNode *copy = tree.AppendChild(root, outside);
    QVERIFY(!LiesIn(copy->Text(), *block));
    QVERIFY(copy->Text().data() != outside.data());
    QCOMPARE(copy->Text(), std::string_view("IMAGEFILE b.bmp"));
    QCOMPARE(budget.Used(), rootOnly + 2 * OutlineTree::kNodeBytes + 15);

    // An edit that makes a view a copy, and back.
    tree.SetNodeText(view, std::string(view->Text()) + " (x)");
    QVERIFY(!LiesIn(view->Text(), *block));
    QCOMPARE(budget.Used(), rootOnly + 2 * OutlineTree::kNodeBytes + 15 + 19);
    tree.SetNodeText(view, lines.substr(17, 15));
    QVERIFY(LiesIn(view->Text(), *block));
    QCOMPARE(budget.Used(), rootOnly + 2 * OutlineTree::kNodeBytes + 15);
}

// The image entries stay readable when the theme's lines are read anew, and in a copy of the
// tree, which views the same block.
void TestOutlineStorage::heldBlockOutlivesItsReader()
{
    OutlineTree tree, copy;
    {
        auto block = std::make_shared<const std::string>("IMAGEFILE Parts\\Hour.bmp");
        tree.HoldTextBlocks({block});
        OutlineNode *root = tree.AppendChild(nullptr, "Theme");
        tree.AppendChild(root, *block);
        copy.CopyNodesFrom(tree);
        QVERIFY(LiesIn(copy.NodeAt(1)->Text(), *block));
    }
    QCOMPARE(OutlineOf(tree), (QStringList{"Theme", " IMAGEFILE Parts\\Hour.bmp"}));
    tree.Clear();
    QCOMPARE(OutlineOf(copy), (QStringList{"Theme", " IMAGEFILE Parts\\Hour.bmp"}));
}

// A block stays held while a node views it, and goes once none does: an earlier theme's bytes
// are not kept by the outline that showed it.
void TestOutlineStorage::unusedBlocksAreLetGo()
{
    OutlineTree tree;
    auto viewed = std::make_shared<const std::string>("OBJID Lamp");
    auto unviewed = std::make_shared<const std::string>("OBJID Clock");
    const std::weak_ptr<const std::string> viewedLeft = viewed, unviewedLeft = unviewed;
    tree.HoldTextBlocks({viewed, unviewed});
    OutlineNode *root = tree.AppendChild(nullptr, "Theme");
    tree.AppendChild(root, std::string_view(*viewed).substr(6));
    viewed.reset();
    unviewed.reset();

    tree.ReleaseUnusedTextBlocks();
    QVERIFY(unviewedLeft.expired());
    QVERIFY(!viewedLeft.expired());
    QCOMPARE(OutlineOf(tree), (QStringList{"Theme", " Lamp"}));
    tree.DeleteChildren(root);
    tree.ReleaseUnusedTextBlocks();
    QVERIFY(viewedLeft.expired());
    QCOMPARE(OutlineOf(tree), QStringList{"Theme"});
}

// Deleting most of a large outline frees its copied texts; what stays, and what is added into
// the freed nodes, reads as written.
void TestOutlineStorage::textsSurviveFreeingAndReuse()
{
    OutlineTree tree;
    OutlineNode *keep = tree.AppendChild(nullptr, "kept");
    OutlineNode *gone = tree.AppendChild(nullptr, "gone");
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 20000; ++i) {
            const std::string text = "node " + std::to_string(i) + std::string(100, 'x');
            tree.AppendChild(i % 100 == 0 ? keep : gone, text);
        }
        tree.DeleteChildren(gone);
        tree.SetNodeText(gone, "gone " + std::to_string(round));
    }
    QCOMPARE(tree.NodeCount(), 2 + 3 * 200);
    for (int row = 0; row < keep->ChildCount(); ++row) {
        const int i = row % 200 * 100;
        QCOMPARE(keep->Child(row)->Text(),
                 std::string("node " + std::to_string(i) + std::string(100, 'x')));
    }
    QCOMPARE(gone->Text(), std::string_view("gone 2"));
    QCOMPARE(keep->Text(), std::string_view("kept"));
}

// A long copied text is a block a list may share; a short copy or a view of a held block
// is not, and a text set anew is shared as its new copy.
void TestOutlineStorage::onlyLongCopiesAreShared()
{
    const std::string longText(100000, 'L');
    auto block = std::make_shared<const std::string>(longText);
    OutlineTree tree;
    tree.HoldTextBlocks({block});
    OutlineNode *viewed = tree.AppendChild(nullptr, *block);
    OutlineNode *shortCopy = tree.AppendChild(nullptr, "short");
    OutlineNode *longCopy = tree.AppendChild(nullptr, longText + " ");
    QVERIFY(!tree.SharedTextOf(viewed));
    QVERIFY(!tree.SharedTextOf(shortCopy));
    std::shared_ptr<const std::string> shared = tree.SharedTextOf(longCopy);
    QVERIFY(shared);
    QCOMPARE(static_cast<const void *>(shared->data()),
             static_cast<const void *>(longCopy->Text().data()));
    QCOMPARE(*shared, longText + " ");
    tree.SetNodeText(longCopy, longText + "  ");
    QCOMPARE(*tree.SharedTextOf(longCopy), longText + "  ");
    QCOMPARE(*shared, longText + " ");
    // A text of a held block with something after it is a copy, made in one piece.
    OutlineNode *joined = tree.AppendJoinedChild(nullptr, *block, " ", 7);
    QCOMPARE(joined->Text(), std::string_view(longText + " "));
    QCOMPARE(joined->Line(), 7);
    QVERIFY(!LiesIn(joined->Text(), *block));
    QVERIFY(tree.SharedTextOf(joined));
    QCOMPARE(tree.AppendJoinedChild(nullptr, "short", " ", 0)->Text(), std::string_view("short "));
}

void TestOutlineStorage::childrenInEveryOrder()
{
    OutlineTree tree;
    OutlineNode *root = tree.AppendChild(nullptr, "Theme");
    tree.AppendChild(root, "3");
    tree.PrependChild(root, "1");
    tree.AppendChild(root, "4");
    tree.PrependChild(root, "0");
    for (int i = 5; i < 12; ++i)
        tree.AppendChild(root, std::to_string(i));
    tree.DeleteNode(root->Child(3));
    tree.DeleteNode(root->Child(0));
    tree.PrependChild(root, "first");
    QStringList expected{"Theme", " first", " 1", " 3"};
    for (int i = 5; i < 12; ++i)
        expected << " " + QString::number(i);
    QCOMPARE(OutlineOf(tree), expected);
    for (int row = 0; row < root->ChildCount(); ++row) {
        QCOMPARE(root->Child(row)->Row(), row);
        QCOMPARE(root->Child(row)->Parent(), root);
    }
}

QTEST_APPLESS_MAIN(TestOutlineStorage)
#include "tst_outlinestorage.moc"
