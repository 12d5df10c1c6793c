/*
 * Exercises text search over an outline at three depths: folding single bytes, finding a needle in
 * one text, and stepping from match to match through a tree. The stepping walk of OutlineSearch is
 * the yardstick for the rest: a walk narrowed half-way must stop where a fresh one does, and
 * OutlineMatches must give the same picks, count and ranks. Both work in slices, as Run takes a
 * callable that answers whether to stop for now; the tests answer true to force pauses and false
 * to get a result in one call. The large trees are random but seeded, so a failure repeats.
 */
#include "core/outline/OutlineMatches.h"
#include "core/outline/OutlineSearch.h"
#include "core/outline/OutlineTree.h"
#include "core/text/Windows1252.h"
#include "support/OutlineText.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <utility>

using namespace vl;

namespace {

// The texts of the nodes a search stops at, in order, until it ends.
QStringList Stops(OutlineSearch search)
{
    QStringList texts;
    // Each Run goes on behind the last match, so the loop gathers one whole round. The callable
    // answers false because a Paused outcome would end the loop early, as if no match were left.
    // The search is taken by value: the walk moves on in the copy and the caller's object stays
    // where it was.
    while (search.Run([] { return false; }) == OutlineSearch::Outcome::Found)
        texts << QString::fromStdString(std::string(search.Match()->Text())) +
                     (search.Wrapped() ? " (wrapped)" : "");
    return texts;
}

// Steps through the nodes in outline order and gives the first whose text equals the whole name,
// letter case included; null if there is none.
OutlineNode *NodeNamed(const OutlineTree &tree, std::string_view text)
{
    for (OutlineNode *node = tree.FirstNode(); node; node = tree.NextNode(node)) {
        if (node->Text() == text)
            return node;
    }
    return nullptr;
}

// Adds count nodes named by their number, each under a random earlier one or, one time in
// topOdds, at the top level.
void FillRandomly(OutlineTree &tree, quint32 seed, int count, int topOdds)
{
    // The fixed seed gives the same tree on each run, which matters to tests that plant texts at
    // chosen positions.
    QRandomGenerator random(seed);
    std::vector<OutlineNode *> nodes;
    for (int i = 0; i < count; ++i) {
        // The test for an empty list comes first, so the first node goes to the top level and
        // bounded() is not asked for a number below 0. Since a later node may go under any earlier
        // one, a node's name tells when it was added, not its position in the outline.
        OutlineNode *parent = nodes.empty() || random.bounded(topOdds) == 0
                                  ? nullptr
                                  : nodes[random.bounded(int(nodes.size()))];
        nodes.push_back(tree.AppendChild(parent, std::to_string(i)));
    }
}

} // namespace

// Qt Test runs the private slots as test functions in the order declared here. A slot ending in
// _data fills the table for the slot of the same name without that ending, so the two must be
// renamed together.
class TestOutlineSearch : public QObject
{
    Q_OBJECT

private slots:
    void foldsEveryLetterAsWindows1252Does();
    void needleMatches_data();
    void needleMatches();
    void longTextsAreSearchedInPieces();
    void walksRoundFromTheStart_data();
    void walksRoundFromTheStart();
    void narrowedWalksStopWhereNewOnesDo_data();
    void narrowedWalksStopWhereNewOnesDo();
    void countingStopsAtEveryMatchOnce();
    void previousNodeMirrorsNextNode();
    void indexWalksFollowTheNodeWalks_data();
    void indexWalksFollowTheNodeWalks();
    void gatheredMatchesAgreeWithTheWalk_data();
    void gatheredMatchesAgreeWithTheWalk();
    void matchesGatheredOnTwoThreadsAgreeWithTheCount_data();
    void matchesGatheredOnTwoThreadsAgreeWithTheCount();
};

// Checked against Qt's own letter tables: every byte whose character has a small letter with
// a Windows-1252 code folds to it; every other byte stays.
void TestOutlineSearch::foldsEveryLetterAsWindows1252Does()
{
    int folded = 0;
    for (int byte = 0; byte < 256; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        const QString character = DecodeWindows1252(one);
        const QString small = character.toLower();
        unsigned char expected = static_cast<unsigned char>(byte);
        // A folded letter has to fit in one byte again, so a small letter outside Windows-1252
        // leaves the byte as it was.
        if (small != character && IsWindows1252Text(small))
            expected = static_cast<unsigned char>(EncodeWindows1252(small).front());
        QCOMPARE(int(FoldCase1252(static_cast<unsigned char>(byte))), int(expected));
        folded += expected != byte;
    }
    // The total keeps the loop from passing on nothing: if no character had a small letter, each
    // byte would be expected to stay and could agree with a fold that does nothing. À-Þ is 31
    // codes, 30 without ×, so 60 bytes must change.
    QCOMPARE(folded, 26 + 30 + 4); // A-Z, À-Þ without ×, Š Œ Ž Ÿ
}

void TestOutlineSearch::needleMatches_data()
{
    // The two strings take different ways: typed goes into the needle as Unicode, text is first
    // turned into Windows-1252 bytes. A row therefore checks that both ends fold to the same
    // bytes.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    QTest::newRow("case ignored") << "clock"
                                  << "Clock (shows the time)" << true;
    QTest::newRow("É and é") << "ÉLAN"
                             << "un élan" << true;
    QTest::newRow("œ and Œ") << "œuvre"
                             << "ŒUVRE" << true;
    QTest::newRow("š and Š") << "šk"
                             << "ŠK" << true;
    QTest::newRow("ÿ and Ÿ") << "ÿes"
                             << "ŸES" << true;
    QTest::newRow("ž and Ž, inside") << "až"
                                     << "xAŽx" << true;
    QTest::newRow("ß has no capital") << "ß"
                                      << "SS" << false;
    // × and ÷ are the codes D7 and F7, as far apart as À and à. Folding that merely adds 20 hex to
    // the whole range of capitals would make them equal.
    QTest::newRow("× is no letter") << "×"
                                    << "÷" << false;
    QTest::newRow("no Windows-1252 code") << "中"
                                          << "?" << false;
    // An empty needle matches nothing, though by the usual rule for substrings it would be found
    // in every text.
    QTest::newRow("empty") << ""
                           << "anything" << false;
    // The match starts at index 3, inside a run that already looked like a start. From index 1 the
    // letters a, a fit and the third a does not; a scan that then went on behind the compared
    // letters, at index 4, would miss it.
    QTest::newRow("after a false start") << "aab"
                                         << "xaaaab" << true;
    // The small a at index 0 leads nowhere and the match starts with the capital at index 2. A
    // scan that looks for one case of the first letter at a time has to come back for the other.
    QTest::newRow("capital start after small false start") << "ab"
                                                           << "aXAB" << true;
    QTest::newRow("at the very end") << "end"
                                     << "the END" << true;
    QTest::newRow("longer than the text") << "longer"
                                          << "long" << false;
}

void TestOutlineSearch::needleMatches()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(bool, found);
    const FoldedNeedle needle(typed);
    QCOMPARE(needle.FoundIn(EncodeWindows1252(text)), found);
}

void TestOutlineSearch::longTextsAreSearchedInPieces()
{
    const std::size_t piece = FoldedNeedle::kPieceBytes;
    // FoundInPiece reads one piece from offset and moves offset on, so the caller can stop between
    // two calls. The loop also ends at the end of the text, so a needle that is missed fails the
    // check below instead of looping on.
    const FoldedNeedle needle(QStringLiteral("Needle"));
    // Across the seam of the first two pieces, and at the very end of a third.
    for (const std::size_t at : {piece - 3, 3 * piece - 6}) {
        std::string text(3 * piece, 'x');
        text.replace(at, 6, "NEEDLE");
        std::size_t offset = 0;
        int pieces = 0;
        bool found = false;
        while (!found && offset < text.size()) {
            found = needle.FoundInPiece(text, offset);
            ++pieces;
        }
        QVERIFY(found);
        // A match counts for the piece it begins in. At piece - 3 only NEE lies in the first
        // piece, yet one call must find it, so a piece has to look past its own end; at 3 * piece
        // - 6 the division gives 2 and the third call finds it.
        QCOMPARE(pieces, int(at / piece) + 1);
    }
    // A walk over a node of many pieces pauses between them and finds it in the end.
    OutlineTree tree;
    // The needle starts right behind three full pieces, so it takes a fourth to find it. The three
    // pauses expected are the gaps between those four; the short Theme node before them must not
    // add one.
    std::string text(3 * piece, 'y');
    text += "needle";
    tree.AppendChild(nullptr, "Theme");
    tree.AppendChild(tree.FirstNode(), text);
    OutlineSearch search(tree, needle, nullptr, OutlineSearch::Direction::Forward, true);
    int pauses = 0;
    OutlineSearch::Outcome outcome;
    while ((outcome = search.Run([] { return true; })) == OutlineSearch::Outcome::Paused)
        ++pauses;
    QCOMPARE(outcome, OutlineSearch::Outcome::Found);
    QCOMPARE(pauses, 3);

    // Narrowed between two pieces, the walk reads the text again from its start: the longer
    // needle may cross a seam the shorter one lies past.
    OutlineTree seam;
    // The first piece ends in nee and the second begins with dle. The walk for dle pauses after
    // the first piece without a match; needle, however, begins at piece - 3, in the part already
    // read, and going on from the second piece would miss it.
    std::string straw(piece - 3, 'z');
    straw += "needle";
    straw.append(piece, 'z');
    seam.AppendChild(nullptr, straw);
    OutlineSearch narrowed(seam, FoldedNeedle(QStringLiteral("dle")), nullptr,
                           OutlineSearch::Direction::Forward, true);
    QCOMPARE(narrowed.Run([] { return true; }), OutlineSearch::Outcome::Paused);
    QVERIFY(narrowed.Narrow(needle));
    QCOMPARE(narrowed.Run([] { return false; }), OutlineSearch::Outcome::Found);
}

void TestOutlineSearch::walksRoundFromTheStart_data()
{
    // An empty start stands for no current node. The needle is the letter a, which all nodes but
    // Theme and Be hold, and the nodes follow each other as Theme, Ab, Ac, Ad, Be, Af.
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<bool>("includeStart");
    QTest::addColumn<QStringList>("stops");
    // Theme / Ab / (Ac / Ad) / Be / Af
    QTest::newRow("forward from a match, included")
        << "Ac" << true << true << QStringList{"Ac", "Ad", "Af", "Ab (wrapped)"};
    // A start that is left out at first is still reached at the end of the round, as the last stop
    // and wrapped. With the start included, as in the row before, it comes first and is not given
    // a second time.
    QTest::newRow("forward from a match, after it")
        << "Ac" << true << false << QStringList{"Ad", "Af", "Ab (wrapped)", "Ac (wrapped)"};
    QTest::newRow("forward from no match")
        << "Be" << true << true
        << QStringList{"Af", "Ab (wrapped)", "Ac (wrapped)", "Ad (wrapped)"};
    QTest::newRow("backward from a match, before it")
        << "Ac" << false << false
        << QStringList{"Ab", "Af (wrapped)", "Ad (wrapped)", "Ac (wrapped)"};
    // Theme is the first node and holds no match, so going backward leaves the outline at once and
    // each stop counts as wrapped.
    QTest::newRow("backward from the top")
        << "Theme" << false << true
        << QStringList{"Af (wrapped)", "Ad (wrapped)", "Ac (wrapped)", "Ab (wrapped)"};
    // Without a current node the walk begins at one end of the outline and covers it in one go, so
    // no stop is wrapped.
    QTest::newRow("no current node") << "" << true << true << QStringList{"Ab", "Ac", "Ad", "Af"};
    QTest::newRow("no current node, backward")
        << "" << false << true << QStringList{"Af", "Ad", "Ac", "Ab"};
}

void TestOutlineSearch::walksRoundFromTheStart()
{
    QFETCH(QString, start);
    QFETCH(bool, forward);
    QFETCH(bool, includeStart);
    QFETCH(QStringList, stops);
    OutlineTree tree;
    FillOutline(tree, {"Theme", " Ab", "  Ac", "   Ad", " Be", "  Af"});
    OutlineNode *from = start.isEmpty() ? nullptr : NodeNamed(tree, start.toStdString());
    const OutlineSearch search(tree, FoldedNeedle(QStringLiteral("a")), from,
                               forward ? OutlineSearch::Direction::Forward
                                       : OutlineSearch::Direction::Backward,
                               includeStart);
    QCOMPARE(Stops(search), stops);
}

void TestOutlineSearch::narrowedWalksStopWhereNewOnesDo_data()
{
    // The walk looks for "need" from the node at start and pauses on its way; it then goes on
    // with the narrower needle, if that holds "need".
    QTest::addColumn<int>("start");
    // Only four nodes hold letters: need at position 100, needle in a haystack at 1000, needless
    // at 1200 and kneed at 2900. The rest are named by numbers, so each row's stop can be read off
    // from these.
    QTest::addColumn<QString>("narrower");
    QTest::addColumn<bool>("narrows");
    QTest::newRow("extended at the end") << 300 << "needle" << true;
    // Position 1000 has a blank after needle, so needles is first found in needless at 1200.
    QTest::newRow("extended further, a later node") << 300 << "needles" << true;
    QTest::newRow("extended at the front") << 1300 << "kneed" << true;
    // From 1300 the walk passes kneed at 2900, which holds need but not needle, goes round the
    // end, passes need at 100 and stops at 1000, wrapped.
    QTest::newRow("round the end") << 1300 << "needle" << true;
    QTest::newRow("found nowhere") << 300 << "needy" << true;
    QTest::newRow("letter case ignored") << 300 << "NEEDLE" << true;
    // The nodes already passed were only known to lack need. One of them could hold eedle, so
    // Narrow must refuse and the caller has to start a new search.
    QTest::newRow("not holding the first") << 300 << "eedle" << false;
}

// A walk that passed nodes without the needle goes on, with a needle holding it, as a new walk
// from its start would: none of the nodes passed can hold the narrower one.
void TestOutlineSearch::narrowedWalksStopWhereNewOnesDo()
{
    QFETCH(int, start);
    QFETCH(QString, narrower);
    QFETCH(bool, narrows);
    OutlineTree tree;
    FillRandomly(tree, 23, 3000, 6);
    for (const auto &[position, text] : {std::pair{100, "need"},
                                         {1000, "needle in a haystack"},
                                         {1200, "needless"},
                                         {2900, "kneed"}})
        tree.SetNodeText(tree.NodeAt(position), text);
    OutlineNode *from = tree.NodeAt(start);
    const FoldedNeedle needle(narrower);
    OutlineSearch walk(tree, FoldedNeedle(QStringLiteral("need")), from,
                       OutlineSearch::Direction::Forward, true);
    // The pause has to come before the first match for need, at 1000 or 2900 depending on the
    // start. Otherwise the walk would have stopped at a node and there would be nothing left to
    // narrow on the way.
    QCOMPARE(walk.Run([] { return true; }), OutlineSearch::Outcome::Paused);
    QCOMPARE(walk.Narrow(needle), narrows);
    if (!narrows)
        return;
    OutlineSearch fresh(tree, needle, from, OutlineSearch::Direction::Forward, true);
    const OutlineSearch::Outcome outcome = fresh.Run([] { return false; });
    QCOMPARE(walk.Run([] { return false; }), outcome);
    QCOMPARE(walk.Match(), fresh.Match());
    QCOMPARE(walk.Wrapped(), fresh.Wrapped());
}

void TestOutlineSearch::countingStopsAtEveryMatchOnce()
{
    OutlineTree tree;
    FillOutline(tree, {"Theme", " Ab", "  Ac", " Be", "  Af"});
    // Counting has no start node, and its stops must come without the wrapped mark that Stops
    // would add. The capital A also shows that the needle itself is folded.
    QCOMPARE(Stops(OutlineSearch::Counting(tree, FoldedNeedle(QStringLiteral("A")))),
             (QStringList{"Ab", "Ac", "Af"}));
    QCOMPARE(Stops(OutlineSearch::Counting(tree, FoldedNeedle(QStringLiteral("zz")))),
             QStringList());
    OutlineTree empty;
    QCOMPARE(Stops(OutlineSearch::Counting(empty, FoldedNeedle(QStringLiteral("A")))),
             QStringList());
}

void TestOutlineSearch::previousNodeMirrorsNextNode()
{
    OutlineTree tree;
    FillRandomly(tree, 20, 2000, 8);
    std::vector<OutlineNode *> forward;
    for (OutlineNode *node = tree.FirstNode(); node; node = tree.NextNode(node))
        forward.push_back(node);
    std::vector<OutlineNode *> backward;
    for (OutlineNode *node = tree.LastNode(); node; node = tree.PreviousNode(node))
        backward.push_back(node);
    std::reverse(backward.begin(), backward.end());
    QVERIFY(forward == backward);
}

void TestOutlineSearch::indexWalksFollowTheNodeWalks_data()
{
    // What the position index holds when the walks begin, and the position they are told the
    // first node has (-1: unknown; any other is a wrong one).
    QTest::addColumn<QString>("index");
    QTest::addColumn<int>("firstPosition");
    QTest::newRow("none") << "none" << -1;
    QTest::newRow("whole") << "whole" << -1;
    QTest::newRow("whole, told a wrong position") << "whole" << 7;
    QTest::newRow("cut by a node added in the middle") << "added" << -1;
    QTest::newRow("cut by a node deleted in the middle") << "deleted" << -1;
}

void TestOutlineSearch::indexWalksFollowTheNodeWalks()
{
    QFETCH(QString, index);
    QFETCH(int, firstPosition);
    OutlineTree tree;
    FillRandomly(tree, 21, 500, 6);
    // Asking for the last position makes the index reach over the whole tree, so the change that
    // follows has something to cut.
    if (index != "none")
        tree.NodeAt(tree.NodeCount() - 1);
    if (index == "added")
        tree.AppendChild(tree.NodeAt(250), "added");
    if (index == "deleted")
        tree.DeleteNode(tree.NodeAt(250));

    // The plain walk by links, which takes no position, gives the order the two indexed walks must
    // reproduce.
    std::vector<OutlineNode *> expected;
    for (OutlineNode *node = tree.FirstNode(); node; node = tree.NextNode(node))
        expected.push_back(node);
    std::vector<OutlineNode *> forward;
    int position = firstPosition;
    for (OutlineNode *node = tree.FirstNode(); node; node = tree.NextInOrder(node, position))
        forward.push_back(node);
    QVERIFY(forward == expected);
    std::vector<OutlineNode *> backward;
    // The hint is set again because the forward walk may have moved it. A told position of 7 is
    // wrong for both ends: the first node has 0 and the last 499, so the walks must not rely on it
    // unchecked.
    position = firstPosition;
    for (OutlineNode *node = tree.LastNode(); node; node = tree.PreviousInOrder(node, position))
        backward.push_back(node);
    std::reverse(backward.begin(), backward.end());
    QVERIFY(backward == expected);
}

void TestOutlineSearch::gatheredMatchesAgreeWithTheWalk_data()
{
    // How the tree came to differ from the order its nodes lie in memory.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("typed");
    QTest::newRow("as built") << "none"
                              << "1";
    QTest::newRow("sorted") << "sorted"
                            << "1";
    QTest::newRow("added in the middle, index built before") << "added"
                                                             << "7";
    QTest::newRow("freed nodes taken again") << "reused"
                                             << "1";
    QTest::newRow("texts edited") << "edited"
                                  << "edited";
    QTest::newRow("a text of many pieces") << "long"
                                           << "needle";
    QTest::newRow("found nowhere") << "sorted"
                                   << "zz";
}

// Every match gathered in memory order gives, from any node either way, the match and wrap
// the walk stops at first, and the place the count gives it.
void TestOutlineSearch::gatheredMatchesAgreeWithTheWalk()
{
    QFETCH(QString, change);
    QFETCH(QString, typed);
    OutlineTree tree;
    FillRandomly(tree, 22, 1500, 6);
    if (change == "sorted")
        tree.SortAlphabetically();
    if (change == "added" || change == "reused") {
        // With the index built, 20 nodes go under those at positions 0, 3, 6 and so on to 57,
        // early in the outline though they were made last. For reused, the last node is deleted
        // before each; as the last in outline order it has no children, so one node goes, one
        // comes and the count stays 1500.
        tree.NodeAt(tree.NodeCount() - 1);
        for (int i = 0; i < 20; ++i) {
            if (change == "reused")
                tree.DeleteNode(tree.LastNode());
            tree.AppendChild(tree.NodeAt(3 * i), "7 added");
        }
    }
    if (change == "edited") {
        for (int position = 0; position < tree.NodeCount(); position += 9)
            tree.SetNodeText(tree.NodeAt(position), "edited");
    }
    if (change == "long")
        tree.SetNodeText(tree.NodeAt(200),
                         std::string(3 * FoldedNeedle::kPieceBytes, 'x') + "needle");
    const FoldedNeedle needle(typed);

    OutlineMatches matches(tree, needle);
    int pauses = 0;
    while (!matches.Run([] { return true; }))
        ++pauses;
    // At least one pause shows that the gathering was really broken off and taken up again, not
    // done in a single slice.
    QVERIFY(pauses > 0);
    QVERIFY(matches.Done());
    std::vector<OutlineNode *> counted;
    OutlineSearch count = OutlineSearch::Counting(tree, needle);
    while (count.Run([] { return false; }) == OutlineSearch::Outcome::Found)
        counted.push_back(count.Match());
    QCOMPARE(matches.Count(), int(counted.size()));

    // Every few nodes, matches or not, and the ends.
    std::vector<OutlineNode *> starts{nullptr, tree.FirstNode(), tree.LastNode()};
    for (int position = 1; position < tree.NodeCount(); position += 5)
        starts.push_back(tree.NodeAt(position));
    for (OutlineNode *start : starts) {
        // Positions below 0 mean no current node to Nearest and RankOf. The check after this keeps
        // a real node whose position is not known from being taken for that case.
        const int from = start ? tree.KnownPosition(start) : -1;
        QVERIFY(start == nullptr || from >= 0);
        for (const auto &[direction, included] :
             {std::pair{OutlineSearch::Direction::Forward, true},
              std::pair{OutlineSearch::Direction::Forward, false},
              std::pair{OutlineSearch::Direction::Backward, false}}) {
            OutlineSearch walk(tree, needle, start, direction, included);
            const bool found = walk.Run([] { return false; }) == OutlineSearch::Outcome::Found;
            const OutlineMatches::Pick pick = matches.Nearest(from, direction, included);
            // A pick without a match has a negative position. Both sides must agree on that before
            // the node and the wrap can be compared.
            QCOMPARE(pick.position >= 0, found);
            if (!found)
                continue;
            QCOMPARE(tree.NodeAt(pick.position), walk.Match());
            QCOMPARE(pick.wrapped, walk.Wrapped());
        }
        const auto place = std::find(counted.begin(), counted.end(), start);
        // Ranks count from 1 in outline order, and 0 means the node is no match: the third node
        // counted has rank 3, while the null start, which is not in the list, has 0.
        QCOMPARE(matches.RankOf(from),
                 place == counted.end() ? 0 : int(place - counted.begin()) + 1);
    }
}

void TestOutlineSearch::matchesGatheredOnTwoThreadsAgreeWithTheCount_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("pauseEvery"); // the deadline says "up" at every so many questions
    QTest::addColumn<int>("longEvery");  // nodes between texts of two pieces (the first half
                                         // way), or 0
    QTest::newRow("one slice, many matches") << "7" << 0 << 0;
    // Of the names 0 to 119999 only 32 hold 1234, among them 1234 itself, 12340 to 12349 and
    // 112340 to 112349, so most blocks give no match.
    QTest::newRow("one slice, few matches") << "1234" << 0 << 0;
    QTest::newRow("paused at every question") << "7" << 1 << 0;
    QTest::newRow("paused every fifth question") << "3" << 5 << 0;
    // The first long text goes to half the distance, position 100000; the next would be at 300000,
    // past the end, so there is just one. With 4000 they lie at 2000, 6000 and so on up to 118000,
    // 30 in all.
    QTest::newRow("a long text in a late block") << "needle" << 0 << 200000;
    QTest::newRow("long texts in every block") << "needle" << 0 << 4000;
    QTest::newRow("long texts in every block, paused") << "needle" << 3 << 4000;
    QTest::newRow("found nowhere") << "zz" << 0 << 0;
}

// Enough nodes for the second thread to read blocks beside the caller's: the same matches as
// the count that walks the outline alone, however the slices fall.
void TestOutlineSearch::matchesGatheredOnTwoThreadsAgreeWithTheCount()
{
    QFETCH(QString, typed);
    QFETCH(int, pauseEvery);
    QFETCH(int, longEvery);
    OutlineTree tree;
    FillRandomly(tree, 5, 120000, 50);
    // Pins the size the test depends on: with too few blocks the second thread would have no share
    // and the rows would no longer test what they are for.
    QVERIFY(tree.StoredBlockCount() >= 32);
    for (int position = longEvery / 2; longEvery > 0 && position < tree.NodeCount();
         position += longEvery)
        tree.SetNodeText(tree.NodeAt(position),
                         std::string(FoldedNeedle::kPieceBytes, 'x') + "needle");
    const FoldedNeedle needle(typed);

    OutlineMatches matches(tree, needle);
    int asked = 0;
    int runs = 0;
    // With pauseEvery 0 the answer is false before asked is counted or divided by. With 3 the
    // answers run false, false, true. The cap on runs turns a gathering that gets nowhere into a
    // failure instead of a hang.
    while (!matches.Run([&] { return pauseEvery > 0 && ++asked % pauseEvery == 0; }))
        QVERIFY(++runs < 1'000'000);
    // Without pauses the first Run must finish the work; with them at least one Run must have been
    // broken off.
    QCOMPARE(runs > 0, pauseEvery > 0);

    std::vector<int> counted;
    OutlineSearch count = OutlineSearch::Counting(tree, needle);
    while (count.Run([] { return false; }) == OutlineSearch::Outcome::Found)
        counted.push_back(tree.KnownPosition(count.Match()));
    QCOMPARE(matches.Count(), int(counted.size()));
    std::vector<int> gathered;
    // Hops from match to match, leaving out the one it stands on. With matches at 4 and 9 it goes
    // from -1 to 4, then 9, then gets 4 again as wrapped and stops; with no match the first
    // position is negative.
    for (int from = -1;;) {
        const OutlineMatches::Pick pick =
            matches.Nearest(from, OutlineSearch::Direction::Forward, false);
        if (pick.position < 0 || pick.wrapped)
            break;
        gathered.push_back(pick.position);
        from = pick.position;
    }
    QCOMPARE(gathered, counted);
    // The last match has as many matches up to it as there are in all. An empty list has no last
    // element to ask for.
    if (!counted.empty())
        QCOMPARE(matches.RankOf(counted.back()), int(counted.size()));
}

// Runs the tests without creating an application object. The moc include after it is needed
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestOutlineSearch)
#include "tst_outlinesearch.moc"
