/*
 * Checks that scanning a theme's lines gives the expected "CHILD has parent PARENT" lines, and
 * that the fields a record reports equal what string searches on that text give. The fixed cases
 * run ScanParents on a workspace with a RecordingHost, while the random ones fill a ParentLineList
 * directly. Records are reduced to a Reading by FromRecord and compared with FromText, which sees
 * the joined text alone and so serves as the reference. The two must agree even where a name
 * itself holds one of the searched pieces, such as "t  " or " has".
 */
#include "core/analysis/ThemeCommands.h"
#include "core/text/AnalysisErrors.h"
#include "core/text/TextFunctions.h"
#include "support/RecordingHost.h"
#include "support/WorkspaceText.h"

#include <QTest>

#include <random>

using namespace vl;

namespace {

// What the tree builder makes of a parent line.
struct Reading
{
    bool topLevel;
    // The child name up to the first " h", trimmed: "Lamp" for "Lamp has parent  0".
    std::string topLevelText;
    // Keeps the joining blank at its end: "Hand " for "Hand has parent  Clock".
    std::string childText;
    std::string parentId;

    // All four fields are compared, so a child line must also agree on its top-level text and the
    // other way round.
    bool operator==(const Reading &) const = default;
};

// The line read as its text: "CHILD has parent PARENT".
Reading FromText(const std::string &line)
{
    const auto length = static_cast<long long>(line.size());
    // The parent is what follows the first "t  ". "Lamp has parent  0" has 18 characters with the
    // "t" at 15, so 18 - 15 - 2 = 1 character is left, "0". Without any "t  " Pos gives 0 and only
    // the first two characters are dropped: "A has parent " reads as "has parent ".
    return {RightText(line, 4) == "t  0", Trimmed(LeftText(line, Pos(" h", line))),
            LeftText(line, Pos(" has", line)),
            std::string(RightTextView(line, length - Pos("t  ", line) - 2))};
}

Reading FromRecord(const ParentLineList &list, int k)
{
    const ParentLine &line = list.At(k);
    return {line.TopLevel(), line.TopLevelNodeText(), line.ChildNodeText(),
            std::string(list.ParentIdOf(k))};
}

char *Describe(const Reading &r)
{
    // The three names go in through one arg call, which replaces in a single pass, so a name
    // containing "%3" is shown as it is.
    return QTest::toString(QStringLiteral("[%1] [%2] [%3] [%4]")
                               .arg(QLatin1String(r.topLevel ? "top" : "child"))
                               .arg(QString::fromStdString(r.topLevelText),
                                    QString::fromStdString(r.childText),
                                    QString::fromStdString(r.parentId)));
}

} // namespace

// Qt Test calls a slot once for each row of the slot with the same name plus _data, so the two
// names of a pair must change together.
class TestParentScan : public QObject
{
    Q_OBJECT

private slots:
    void parentLines_data();
    void parentLines();
    void identifierLineAtTheEndFails();
    void recordsReadAsTheirText_data();
    void recordsReadAsTheirText();
    void recordsAgreeWithTheTextOnAnyNames();
};

void TestParentScan::parentLines_data()
{
    QTest::addColumn<QStringList>("themeList");
    QTest::addColumn<QStringList>("objectList");
    QTest::newRow("empty") << QStringList{} << QStringList{};
    // The child is cut from the seventh character of the OBJID line and the parent from the ninth
    // of the line after it. The parent thus keeps its leading blank, which gives the two blanks
    // after "parent".
    QTest::newRow("usual pairs") << QStringList{"OBJECT",  "OBJID X", "PARENTID 0",
                                                "!OBJECT", "OBJID Y", "PARENTID X"}
                                 << QStringList{"X has parent  0", "Y has parent  X"};
    // Just the exact line "OBJID 0" is passed over; a trailing blank or another digit makes it an
    // ordinary object.
    QTest::newRow("OBJID 0 alone makes none")
        << QStringList{"OBJID 0", "PARENTID 0", "OBJID 0 ", "PARENTID 0", "OBJID 01", "PARENTID 0"}
        << QStringList{"0  has parent  0", "01 has parent  0"};
    // The line after an identifier is taken as the parent line without a look at its keyword:
    // "OBJID ABCDEF" from its ninth character is "CDEF".
    QTest::newRow("doubled identifier line")
        << QStringList{"OBJID ABCDEF", "OBJID ABCDEF", "PARENTID 0"}
        << QStringList{"ABCDEF has parent CDEF", "ABCDEF has parent  0"};
    // The keyword counts anywhere in the line, but the cut stays at fixed columns. "see OBJID
    // list" from character seven is "JID list", and "!COMMENTS" from character nine is "S".
    QTest::newRow("comment mentioning OBJID")
        << QStringList{"COMMENTS", "see OBJID list", "!COMMENTS"}
        << QStringList{"JID list has parent S"};
    QTest::newRow("short parent line")
        << QStringList{"OBJID A", "PARENTID"} << QStringList{"A has parent "};
}

void TestParentScan::parentLines()
{
    QFETCH(QStringList, themeList);
    QFETCH(QStringList, objectList);
    ThemeWorkspace workspace;
    SetLines(workspace.ThemeLines, themeList);
    RecordingHost host;
    ThemeCommands(workspace, host).ScanParents();
    QCOMPARE(LinesOf(workspace.ParentLines), objectList);
    // The host gets its turn once per theme line, whether or not the line yields a record.
    QCOMPARE(host.processEventsCalls, themeList.size());
    QCOMPARE(LinesOf(workspace.ThemeLines), themeList);
}

void TestParentScan::identifierLineAtTheEndFails()
{
    ThemeWorkspace workspace;
    // The last identifier is at index 2, so looking for its parent asks for index 3, the number in
    // the expected message.
    SetLines(workspace.ThemeLines, {"OBJID A", "PARENTID 0", "OBJID B"});
    RecordingHost host;
    try {
        ThemeCommands(workspace, host).ScanParents();
        QFAIL("no error");
    } catch (const EListError &error) {
        QCOMPARE(QByteArray(error.what()), QByteArray("List index out of bounds (3)"));
    }
    // Records made before the failure stay in the list.
    QCOMPARE(LinesOf(workspace.ParentLines), QStringList{"A has parent  0"});
}

// Names the matching rules treat specially: each record reads as its text form does.
void TestParentScan::recordsReadAsTheirText_data()
{
    QTest::addColumn<QByteArray>("child");
    QTest::addColumn<QByteArray>("parent");
    QTest::addColumn<bool>("topLevel");
    QTest::addColumn<QByteArray>("nodeText"); // as a top-level object, else as a child
    QTest::addColumn<QByteArray>("parentId");
    QTest::newRow("top level") << QByteArray("Lamp") << QByteArray(" 0") << true
                               << QByteArray("Lamp") << QByteArray("0");
    QTest::newRow("child") << QByteArray("Hand") << QByteArray(" Clock") << false
                           << QByteArray("Hand ") << QByteArray("Clock");
    // The first "t  " is the one inside the child name, so the parent starts there and takes in
    // the joint as well.
    QTest::newRow("t and two blanks in the child name")
        << QByteArray("Lamp t  A") << QByteArray(" B") << false << QByteArray("Lamp t  A ")
        << QByteArray("A has parent  B");
    // The blank ending the name and the blank of the joint together complete a "t  " after "Ca".
    QTest::newRow("child name ending in t and a blank")
        << QByteArray("Cat ") << QByteArray(" B") << false << QByteArray("Cat  ")
        << QByteArray("has parent  B");
    QTest::newRow("parent name with two blanks")
        << QByteArray("A") << QByteArray("  B") << false << QByteArray("A ") << QByteArray(" B");
    QTest::newRow("parent name with a trailing blank")
        << QByteArray("A") << QByteArray(" B ") << false << QByteArray("A ") << QByteArray("B ");
    // With a single blank after "parent" there is no "t  ", so the text loses its first two
    // characters and the rest counts as the parent.
    QTest::newRow("parent name without its blank")
        << QByteArray("JID list") << QByteArray("S") << false << QByteArray("JID list ")
        << QByteArray("D list has parent S");
    QTest::newRow("no parent name") << QByteArray("A") << QByteArray("") << false
                                    << QByteArray("A ") << QByteArray("has parent ");
    QTest::newRow("child name holding the joint")
        << QByteArray("a has parent b") << QByteArray(" c") << false << QByteArray("a ")
        << QByteArray("c");
    // Top level is decided by the last four characters, "t  0", while the parent is taken after
    // the first "t  ".
    QTest::newRow("parent name ending in t and two blanks and 0")
        << QByteArray("X") << QByteArray(" x t  0") << true << QByteArray("X")
        << QByteArray("x t  0");
    // The text ends in three blanks and "0", so its last four characters are not "t  0" and the
    // object is no top-level one.
    QTest::newRow("PARENTID with two blanks before 0")
        << QByteArray("X") << QByteArray("  0") << false << QByteArray("X ") << QByteArray(" 0");
    // The cut is at the first " h", here inside the name: "Tip h has parent  0" gives "Tip".
    QTest::newRow("blank and h in a top-level name")
        << QByteArray("Tip h") << QByteArray(" 0") << true << QByteArray("Tip") << QByteArray("0");
    QTest::newRow("top-level name with blanks around")
        << QByteArray(" Lead  ") << QByteArray(" 0") << true << QByteArray("Lead")
        << QByteArray("0");
    QTest::newRow("OBJID 0 and a blank")
        << QByteArray("0 ") << QByteArray(" 0") << true << QByteArray("0") << QByteArray("0");
    QTest::newRow("tab in the name") << QByteArray("x\ty") << QByteArray(" p") << false
                                     << QByteArray("x\ty ") << QByteArray("p");
    QTest::newRow("no child name")
        << QByteArray("") << QByteArray(" A") << false << QByteArray(" ") << QByteArray("A");
}

void TestParentScan::recordsReadAsTheirText()
{
    QFETCH(QByteArray, child);
    QFETCH(QByteArray, parent);
    QFETCH(bool, topLevel);
    QFETCH(QByteArray, nodeText);
    QFETCH(QByteArray, parentId);
    ThemeWorkspace workspace;
    // The parent value brings its own leading blank, since nothing is put between it and the
    // keyword.
    SetLines(workspace.ThemeLines, {"OBJID " + child, "PARENTID" + parent});
    RecordingHost host;
    ThemeCommands(workspace, host).ScanParents();

    QCOMPARE(workspace.ParentLines.Count(), 1);
    const ParentLine &line = workspace.ParentLines.At(0);
    const std::string text = child.toStdString() + " has parent " + parent.toStdString();
    QCOMPARE(line.Text(), text);
    // The record points at the OBJID line; its parent line is the one after it.
    QCOMPARE(line.themeLine, 0);
    QCOMPARE(line.ParentThemeLine(), 1);
    const Reading reading = FromRecord(workspace.ParentLines, 0);
    QCOMPARE(reading.topLevel, topLevel);
    // A row names just the text for its own kind of line; the comparison with FromText below
    // covers the other one too.
    QCOMPARE(topLevel ? reading.topLevelText : reading.childText, nodeText.toStdString());
    QCOMPARE(reading.parentId, parentId.toStdString());
    if (!(reading == FromText(text)))
        QFAIL(Describe(FromText(text)));
}

// Names and parents drawn from the characters the rules look for, against the text form.
void TestParentScan::recordsAgreeWithTheTextOnAnyNames()
{
    const std::string alphabet = "th as0xpren\t";
    // A fixed seed gives the same names on each run, so a failure can be repeated.
    std::mt19937 random(19);
    const auto draw = [&] {
        // Lengths run from 0 to 7, enough for an empty name as well as for whole pieces like "
        // has" or "t  0".
        std::string name(random() % 8, ' ');
        for (char &c : name)
            c = alphabet[random() % alphabet.size()];
        return name;
    };
    std::vector<std::string> pieces;
    // With room for all 10000 strings up front push_back never reallocates, so views into strings
    // already added stay valid. Short strings may keep their characters inside the object, and
    // moving them would break such views.
    pieces.reserve(2 * 5000);
    ParentLineList list;
    for (int k = 0; k < 5000; ++k) {
        pieces.push_back(draw());
        pieces.push_back(draw());
        list.Add(pieces[pieces.size() - 2], pieces.back(), k);
    }
    for (int k = 0; k < list.Count(); ++k) {
        const std::string text = list.At(k).Text();
        // Record k was built from pieces 2k (child) and 2k + 1 (parent).
        QCOMPARE(text, pieces[2 * size_t(k)] + " has parent " + pieces[2 * size_t(k) + 1]);
        if (!(FromRecord(list, k) == FromText(text)))
            QFAIL(qPrintable(QStringLiteral("[%1]: %2 instead of %3")
                                 .arg(QString::fromStdString(text),
                                      QString::fromUtf8(Describe(FromRecord(list, k))),
                                      QString::fromUtf8(Describe(FromText(text))))));
    }
}

QTEST_APPLESS_MAIN(TestParentScan)
#include "tst_parentscan.moc"
