// The indexes the commands build over a list of lines, each against the plain scan it stands
// for: the first line holding "OBJID " + a name, the next line holding a keyword, the parent
// lines naming an identifier.

#include "core/index/IdentifierIndex.h"
#include "core/index/LineMarks.h"
#include "core/index/NextLineIndex.h"
#include "core/index/ParentLineIndex.h"
#include "core/index/TextSlots.h"
#include "core/text/TextFunctions.h"
#include "core/text/TextList.h"

#include <QtTest>

#include <random>
#include <string>
#include <vector>

using namespace vl;

namespace {

int FirstLineScanned(const TextList &list, const std::string &name)
{
    for (int i = 0; i < list.Count(); ++i) {
        if (Contains(list.At(i), "OBJID " + name))
            return i;
    }
    return -1;
}

int NextLineScanned(const TextList &list, int from, std::string_view keyword)
{
    for (int i = from; i < list.Count(); ++i) {
        if (Contains(list.At(i), keyword))
            return i;
    }
    return list.Count();
}

} // namespace

class TestLineIndexes : public QObject
{
    Q_OBJECT

private slots:
    void identifierIndexFindsWhatTheScanFinds_data();
    void identifierIndexFindsWhatTheScanFinds();
    void identifierIndexOnALineFullOfKeys();
    void identifierIndexAnswersManyNamesAtOnce();
    void nextLineIndexFindsWhatTheScanFinds();
    void parentLinesByIdentifier();
    void textSlotsGrowPastWhatWasExpected();
};

void TestLineIndexes::identifierIndexFindsWhatTheScanFinds_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("one identifier per line")
        << QStringList{"OBJID B", "PARENTID A", "OBJID A", "OBJID AB", "OBJID A"}
        << QStringList{"A", "B", "AB", "C", "", "A B"};
    // A name that only begins identifiers is found at the first of them.
    QTest::newRow("prefixes") << QStringList{"OBJID Button2", "OBJID Button10", "OBJID Butt"}
                              << QStringList{"Button1", "Button", "Butt", "Button2", "Bu"};
    QTest::newRow("several keys in a line")
        << QStringList{"x OBJID A OBJID B", "OBJID B OBJID A", "OBJID OBJID C"}
        << QStringList{"A", "B", "OBJID C", "C", "A OBJID B", "OBJID"};
    QTest::newRow("no key") << QStringList{"OBJ ID A", "OBJIDA"} << QStringList{"A", ""};
}

void TestLineIndexes::identifierIndexFindsWhatTheScanFinds()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, names);
    TextList list;
    for (const QString &line : lines)
        list.Add(line.toStdString());
    const LineMarks marks(list, {IdentifierIndex::kKey});
    IdentifierIndex index(list, marks, marks.Mask(IdentifierIndex::kKey));
    for (const QString &name : names) {
        const std::string text = name.toStdString();
        QCOMPARE(index.FirstLineWith(text), FirstLineScanned(list, text));
    }
    // All at once, each name twice and the list backwards, as the outline hands them over.
    std::vector<std::string> texts;
    for (const QString &name : names)
        texts.push_back(name.toStdString());
    for (auto name = names.crbegin(); name != names.crend(); ++name)
        texts.push_back(name->toStdString());
    const std::vector<std::string_view> views(texts.begin(), texts.end());
    const BudgetedVector<int> found = index.FirstLinesWith(views);
    QCOMPARE(found.size(), texts.size());
    for (size_t k = 0; k < texts.size(); ++k)
        QCOMPARE(found[k], FirstLineScanned(list, texts[k]));
}

// A line that holds the key thousands of times: each occurrence's rest is most of the line,
// so copying them all would take the line's size squared. The answers stay those of the scan.
void TestLineIndexes::identifierIndexOnALineFullOfKeys()
{
    std::string full;
    for (int i = 0; i < 5000; ++i)
        full += "OBJID ";
    TextList list;
    list.Add("OBJID B");
    list.Add(full + "A");
    list.Add("OBJID A");
    const LineMarks marks(list, {IdentifierIndex::kKey});
    IdentifierIndex index(list, marks, marks.Mask(IdentifierIndex::kKey));
    const std::vector<std::string_view> names{"A",       "B", "OBJID A", "OBJID OBJID",
                                              "OBJID B", "C", ""};
    const BudgetedVector<int> found = index.FirstLinesWith(names);
    for (size_t k = 0; k < names.size(); ++k) {
        const std::string name(names[k]);
        QCOMPARE(index.FirstLineWith(name), FirstLineScanned(list, name));
        QCOMPARE(found[k], FirstLineScanned(list, name));
    }
}

// Names of a small alphabet, so that many begin others and many repeat, looked up together:
// the look-ups jump far and near through the index's order.
void TestLineIndexes::identifierIndexAnswersManyNamesAtOnce()
{
    std::mt19937 random(11);
    const auto randomName = [&random] {
        std::string name;
        for (int size = 1 + static_cast<int>(random() % 4); size > 0; --size)
            name += "ab c"[random() % 4];
        return name;
    };
    TextList list;
    for (int i = 0; i < 2000; ++i)
        list.Add(random() % 3 == 0 ? "PARENTID " + randomName() : "OBJID " + randomName());
    const LineMarks marks(list, {IdentifierIndex::kKey});
    IdentifierIndex index(list, marks, marks.Mask(IdentifierIndex::kKey));
    std::vector<std::string> texts;
    for (int i = 0; i < 500; ++i)
        texts.push_back(randomName() + (i % 50 == 0 ? "x" : ""));
    const std::vector<std::string_view> names(texts.begin(), texts.end());
    const BudgetedVector<int> found = index.FirstLinesWith(names);
    for (size_t k = 0; k < texts.size(); ++k)
        QCOMPARE(found[k], FirstLineScanned(list, texts[k]));
}

void TestLineIndexes::nextLineIndexFindsWhatTheScanFinds()
{
    // Marked lines near and across the blocks the index keeps, and long unmarked stretches.
    std::mt19937 random(7);
    TextList list;
    for (int i = 0; i < 1000; ++i) {
        const bool marked = (i > 300 && i < 340) || i == 64 || i == 127 || i == 128 ||
                            (i > 700 && random() % 9 == 0);
        list.Add(marked ? "IMAGEFILE x" : "Visible=1");
    }
    const LineMarks marks(list, {"IMAGEFILE"});
    const NextLineIndex next(marks, marks.Mask("IMAGEFILE"));
    for (int from = 0; from <= list.Count(); ++from)
        QCOMPARE(next.From(from), NextLineScanned(list, from, "IMAGEFILE"));

    TextList empty;
    const LineMarks none(empty, {"IMAGEFILE"});
    QCOMPARE(NextLineIndex(none, none.Mask("IMAGEFILE")).From(0), 0);
}

void TestLineIndexes::parentLinesByIdentifier()
{
    const ParentLineIndex index({"A", "B", "A", "", "C", "A", ""});
    const auto lines = [&index](std::string_view name) {
        const std::span<const int> found = index.LinesNaming(name);
        return std::vector<int>(found.begin(), found.end());
    };
    QCOMPARE(lines("A"), (std::vector<int>{0, 2, 5}));
    QCOMPARE(lines("B"), (std::vector<int>{1}));
    QCOMPARE(lines(""), (std::vector<int>{3, 6}));
    QVERIFY(lines("D").empty());
    QCOMPARE(index.ParentIdOf(4), std::string_view("C"));
}

void TestLineIndexes::textSlotsGrowPastWhatWasExpected()
{
    std::vector<std::string> texts;
    for (int i = 0; i < 5000; ++i)
        texts.push_back("name" + std::to_string(i * 7919 % 10007));
    const auto textOf = [&texts](std::uint32_t item) { return std::string_view(texts[item]); };
    TextSlots table(3);
    for (std::uint32_t i = 0; i < texts.size(); ++i)
        table.Add(i, texts[i], textOf);
    for (std::uint32_t i = 0; i < texts.size(); ++i)
        QCOMPARE(table.Find(texts[i], textOf), i);
    QCOMPARE(table.Find("name", textOf), TextSlots::kNone);
    QCOMPARE(table.Find("", textOf), TextSlots::kNone);
}

QTEST_APPLESS_MAIN(TestLineIndexes)
#include "tst_lineindexes.moc"
