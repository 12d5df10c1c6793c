// The program itself as a language server (vlanalyse --lsp), driven through its standard
// streams as an editor drives it: the life cycle, every request on a small theme with known
// problems, the bad inputs, and the line ends the editor sends or the disk holds.
#include "app/desktop/Version.h"
#include "lsp/ProgramClient.h"

#include <QDir>
#include <QImage>
#include <QTest>

namespace {

// Line numbers below are zero-based, as the protocol counts them.
const QByteArray kTheme = "OBJECT\r\n"             // 0
                          "OBJID Clock\r\n"        // 1
                          "PARENTID 0\r\n"         // 2
                          "COMMENTS\r\n"           // 3
                          "The clock face\r\n"     // 4
                          "!COMMENTS\r\n"          // 5
                          "IMAGEFILE face.bmp\r\n" // 6
                          "!OBJECT\r\n"            // 7
                          "OBJECT\r\n"             // 8
                          "OBJID Hand\r\n"         // 9
                          "PARENTID Clock\r\n"     // 10
                          "IMAGEFILE hand.bmp\r\n" // 11: Hand.bmp on disk
                          "!OBJECT\r\n"            // 12
                          "OBJECT\r\n"             // 13
                          "OBJID Tip\r\n"          // 14
                          "PARENTID Hand\r\n"      // 15
                          "!OBJECT\r\n"            // 16
                          "OBJECT\r\n"             // 17
                          "OBJID Hand\r\n"         // 18: defined twice
                          "PARENTID Clock\r\n"     // 19
                          "!OBJECT\r\n"            // 20
                          "OBJECT\r\n"             // 21
                          "OBJID Loop1\r\n"        // 22
                          "PARENTID Loop2\r\n"     // 23
                          "!OBJECT\r\n"            // 24
                          "OBJECT\r\n"             // 25
                          "OBJID Loop2\r\n"        // 26
                          "PARENTID Loop1\r\n"     // 27
                          "!OBJECT\r\n"            // 28
                          "OBJECT\r\n"             // 29
                          "OBJID Lost\r\n"         // 30
                          "PARENTID Nowhere\r\n"   // 31
                          "!OBJECT\r\n"            // 32
                          "!object\r\n";           // 33

// Both numbers are zero-based. The theme is plain ASCII, so a character offset is the same number
// whether the server counts bytes or UTF-16 units.
QJsonObject Pos(int line, int character)
{
    return {{"line", line}, {"character", character}};
}

// The end is exclusive, as in the protocol: on "OBJID Lost" the name covers characters 6 to 9, so
// its range is (6, 10). Equal from and to give an empty range, a bare cursor position.
QJsonObject Range(int line, int from, int to)
{
    return {{"start", Pos(line, from)}, {"end", Pos(line, to)}};
}

// A diagnostic by its code.
QJsonObject WithCode(const QJsonArray &diagnostics, const QString &code)
{
    // The first match wins. With no match the caller gets an empty object, so a missing diagnostic
    // shows up as a failed comparison of its fields and not as a crash.
    for (const QJsonValue &diagnostic : diagnostics) {
        if (diagnostic["code"] == code)
            return diagnostic.toObject();
    }
    return {};
}

// The order of the answer is kept, so comparing with a list checks the order of the diagnostics as
// well as which ones are there.
QStringList Codes(const QJsonArray &diagnostics)
{
    QStringList codes;
    for (const QJsonValue &diagnostic : diagnostics)
        codes << diagnostic["code"].toString();
    return codes;
}

// Sorting makes the comparison independent of the order in which the server lists locations, while
// duplicates stay visible. Symbols carry two ranges, so their callers pass "selectionRange" to get
// the line of the name instead of the line where the object starts.
QList<int> StartLines(const QJsonArray &locations, const char *rangeKey = "range")
{
    QList<int> lines;
    for (const QJsonValue &location : locations)
        lines << location[rangeKey]["start"]["line"].toInt();
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Order and duplicates are kept: two objects with one name must appear as two entries.
QStringList Names(const QJsonArray &symbols)
{
    QStringList names;
    for (const QJsonValue &symbol : symbols)
        names << symbol["name"].toString();
    return names;
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    // Opened without text mode, so the CR LF or LF in the bytes reaches the disk unchanged on
    // every platform; the line end tests rest on this. The file is closed when the function
    // returns, before a server is told of it.
    QFile file(path);
    // A failure here marks the test as failed but returns only from this helper; the calling test
    // runs on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The same spelling is used to open a document and to check the answers, which are compared as
// strings.
QString Uri(const QString &path)
{
    return QUrl::fromLocalFile(path).toString();
}

// The theme in a folder with its pictures, opened by a server that has answered initialize.
class OpenTheme
{
public:
    // The theme text names "hand.bmp" whatever is passed here; the argument only sets the spelling
    // on disk. The default differs in one letter, which is what produces the picture-case
    // diagnostic.
    explicit OpenTheme(const QString &handOnDisk = QStringLiteral("Hand.bmp"))
    {
        // The theme and both pictures must be on disk before the document is opened, because the
        // diagnostics awaited at the end include what was found in the folder.
        theme = dir.filePath("THEME.INI");
        WriteFile(theme, kTheme);
        QImage picture(2, 2, QImage::Format_RGB32);
        picture.fill(Qt::red);
        picture.save(dir.filePath("face.bmp"), "BMP");
        picture.save(dir.filePath(handOnDisk), "BMP");
        uri = Uri(theme);
        client.Initialize();
        client.Open(uri, QString::fromLatin1(kTheme));
        // Waiting for the diagnostics of version 1 keeps later waits simple: tests that change the
        // text send version 2 and ask for the diagnostics of that version.
        diagnostics = client.Diagnostics(uri, 1);
    }

    // Extra parameters such as "newName" or "context" come in through more. The document and the
    // position are inserted last and replace keys of the same name in it.
    QJsonObject At(int line, int character, const QJsonObject &more = {})
    {
        QJsonObject params = more;
        params.insert("textDocument", QJsonObject{{"uri", uri}});
        params.insert("position", Pos(line, character));
        return params;
    }
    // One round trip: the request gives an id, and the result is the one answered under that id.
    // Tests expecting an error use the client's ErrorOf with the id instead.
    QJsonValue Ask(const QString &method, const QJsonObject &params)
    {
        return client.Result(client.Request(method, params));
    }
    QJsonValue AskDocument(const QString &method)
    {
        return Ask(method, QJsonObject{{"textDocument", QJsonObject{{"uri", uri}}}});
    }

    // Members are destroyed in reverse order, so the client goes first and the folder is removed
    // after it. Keep dir declared before client, or the folder would vanish while the client still
    // exists.
    QTemporaryDir dir;
    QString theme;
    QString uri;
    ProgramClient client;
    QJsonArray diagnostics;
};

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for the slot it
// is named after, which then runs once for each row. Every test starts its own client, so none
// depends on what another left behind.
class TestLspProgram : public QObject
{
    Q_OBJECT

private slots:
    void lifeCycle_data();
    void lifeCycle();
    void initializeAnswersTheFeatures();
    void diagnosticsOfTheReport();
    void outlineAsSymbols();
    void navigation_data();
    void navigation();
    void hoverShowsThePlaceCommentsAndPictures();
    void completionAfterTheParentKeyword();
    void renameChangesEveryLineNamingTheObject();
    void renameRefusesNamesThatWouldNotReadBack_data();
    void renameRefusesNamesThatWouldNotReadBack();
    void foldingAndLinks();
    void quickFixes_data();
    void quickFixes();
    void editsAreFollowed();
    void badInputLeavesTheServerAnswering_data();
    void badInputLeavesTheServerAnswering();
    void lineEndsSentOrOnDisk_data();
    void lineEndsSentOrOnDisk();
    void aDocumentPastTheBudgetGetsOneDiagnostic();
    void aDocumentThatIsNoFileGetsNoPictureProblems();
};

// The status follows the shutdown request alone: 0 if it was made, 1 if not, whether the process
// then stops by the exit notification or by the end of its input.
void TestLspProgram::lifeCycle_data()
{
    QTest::addColumn<bool>("shutdown");
    QTest::addColumn<bool>("exit"); // false: the input ends
    QTest::addColumn<int>("status");
    QTest::newRow("shutdown, exit") << true << true << 0;
    QTest::newRow("exit without shutdown") << false << true << 1;
    QTest::newRow("shutdown, end of input") << true << false << 0;
    QTest::newRow("end of input") << false << false << 1;
}

void TestLspProgram::lifeCycle()
{
    QFETCH(bool, shutdown);
    QFETCH(bool, exit);
    QFETCH(int, status);
    ProgramClient client;
    QVERIFY(client.Initialize().contains("result"));
    client.Open("untitled:A.INI", "OBJID a\r\n");
    // A null result differs from an absent one: value() gives an undefined value for a missing
    // key, and isNull() is false for that. An error answer therefore fails here too.
    if (shutdown)
        QVERIFY(client.Answer(client.Request("shutdown")).value("result").isNull());
    if (exit) {
        client.Notify("exit");
        QCOMPARE(client.WaitForExit(), status);
    } else {
        QCOMPARE(client.Finish(), status);
    }
    // Checked after the process has ended, so that output written while stopping counts as well.
    // Standard output carries the protocol, and stray text there would break the framing for an
    // editor; the log is a separate stream.
    QVERIFY2(client.OutputClean(), client.Garbage().constData());
    QVERIFY(client.Log().contains("Stopped with status"));
}

void TestLspProgram::initializeAnswersTheFeatures()
{
    ProgramClient client;
    // The client offers UTF-8 as its only position encoding, and the server has to take it up.
    // Without such an offer the protocol's default is UTF-16.
    const QJsonObject answer =
        client.Initialize({{"general", QJsonObject{{"positionEncodings", QJsonArray{"utf-8"}}}}});
    const QJsonObject result = answer["result"].toObject();
    // The whole object is compared, so an additional field would fail as well as a wrong version.
    QCOMPARE(result["serverInfo"].toObject(),
             (QJsonObject{{"name", "vlanalyse"}, {"version", kProgramVersion}}));
    const QJsonObject capabilities = result["capabilities"].toObject();
    QCOMPARE(capabilities["positionEncoding"].toString(), QStringLiteral("utf-8"));
    // Only the presence of each capability is checked, not its value, which may be a boolean or an
    // object of options. The name is printed when one is missing.
    for (const char *provider :
         {"documentSymbolProvider", "definitionProvider", "referencesProvider", "hoverProvider",
          "completionProvider", "documentLinkProvider", "renameProvider", "foldingRangeProvider",
          "codeActionProvider"})
        QVERIFY2(capabilities.contains(provider), provider);
    // -32601 is JSON-RPC's "method not found". An unknown request must still be answered, since
    // the editor waits on its id.
    QCOMPARE(client.ErrorOf(client.Request("textDocument/unheardOf")), -32601);
}

void TestLspProgram::diagnosticsOfTheReport()
{
    OpenTheme open;
    const QJsonArray &diagnostics = open.diagnostics;
    // The expected order is that of the lines reported: 9, 11, 22, 30 and 33. Tip, whose parent is
    // defined twice, adds no diagnostic of its own.
    QCOMPARE(Codes(diagnostics), (QStringList{"duplicate-name", "picture-case", "parent-cycle",
                                              "missing-parent", "keyword-case"}));
    for (const QJsonValue &diagnostic : diagnostics) {
        QCOMPARE(diagnostic["source"].toString(), QStringLiteral("vlanalyse"));
        QVERIFY(!diagnostic["message"].toString().isEmpty());
    }
    // The name or path each concerns.
    QCOMPARE(WithCode(diagnostics, "missing-parent")["range"].toObject(), Range(30, 6, 10));
    QCOMPARE(WithCode(diagnostics, "missing-parent")["severity"].toInt(), 1);
    // "IMAGEFILE " takes ten characters and "hand.bmp" eight, hence 10 to 18: the range covers the
    // path without its keyword.
    QCOMPARE(WithCode(diagnostics, "picture-case")["range"].toObject(), Range(11, 10, 18));
    QCOMPARE(WithCode(diagnostics, "picture-case")["severity"].toInt(), 3);
    QCOMPARE(WithCode(diagnostics, "keyword-case")["range"].toObject(), Range(33, 0, 7));
    QCOMPARE(WithCode(diagnostics, "duplicate-name")["severity"].toInt(), 2);
    // The other lines involved.
    const QJsonObject duplicate = WithCode(diagnostics, "duplicate-name");
    QCOMPARE(duplicate["range"].toObject(), Range(9, 6, 10));
    const QJsonArray others = duplicate["relatedInformation"].toArray();
    QCOMPARE(others.size(), 1);
    QCOMPARE(others[0]["location"]["uri"].toString(), open.uri);
    QCOMPARE(others[0]["location"]["range"].toObject(), Range(18, 6, 10));
    const QJsonObject cycle = WithCode(diagnostics, "parent-cycle");
    QCOMPARE(cycle["range"].toObject(), Range(22, 6, 11));
    const QJsonArray members = cycle["relatedInformation"].toArray();
    QCOMPARE(members.size(), 1);
    QCOMPARE(members[0]["location"]["range"].toObject(), Range(26, 6, 11));
}

void TestLspProgram::outlineAsSymbols()
{
    OpenTheme open;
    const QJsonArray symbols = open.AskDocument("textDocument/documentSymbol").toArray();
    // Objects that cannot be reached from the root, whether in a cycle or under a missing parent,
    // are gathered below a second top-level symbol, so they can still be found from the editor's
    // outline.
    QCOMPARE(Names(symbols), (QStringList{"Clock", "Left out of the outline"}));
    const QJsonObject clock = symbols[0].toObject();
    QCOMPARE(clock["detail"].toString(), QStringLiteral("(The clock face)"));
    // The full range runs from the start of OBJECT to the end of !OBJECT, seven characters long,
    // hence (7, 7). The selection range is the name alone and has to lie within the full range by
    // the protocol.
    QCOMPARE(clock["range"].toObject(), (QJsonObject{{"start", Pos(0, 0)}, {"end", Pos(7, 7)}}));
    QCOMPARE(clock["selectionRange"].toObject(), Range(1, 6, 11));
    // Both definitions of Hand are nodes of the outline, each with its own lines. The outline
    // is the window's: Tip is shown under the first Hand once for each definition.
    const QJsonArray hands = clock["children"].toArray();
    QCOMPARE(Names(hands), (QStringList{"Hand", "Hand"}));
    QCOMPARE(StartLines(hands, "selectionRange"), (QList<int>{9, 18}));
    QCOMPARE(Names(hands[0]["children"].toArray()), (QStringList{"Tip", "Tip"}));
    // The second Hand has no "children" key at all, not an empty array.
    QVERIFY(!hands[1].toObject().contains("children"));
    const QJsonObject left = symbols[1].toObject();
    QCOMPARE(Names(left["children"].toArray()), (QStringList{"Loop1", "Loop2", "Lost"}));
    // The third child is Lost; its detail names the parent that was not found.
    QVERIFY(left["children"][2]["detail"].toString().contains("Nowhere"));
}

void TestLspProgram::navigation_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("character");
    QTest::addColumn<QList<int>>("lines"); // of the locations answered, sorted
    // In a PARENTID line the name begins at character 9, so 11 lies inside "Clock". In an OBJID
    // line it begins at 6, which is why the rows there use 7.
    QTest::newRow("definition of a parent")
        << "textDocument/definition" << 10 << 11 << QList<int>{1};
    QTest::newRow("definition of a parent defined twice")
        << "textDocument/definition" << 15 << 10 << QList<int>{9, 18};
    QTest::newRow("definition of a missing parent")
        << "textDocument/definition" << 31 << 10 << QList<int>{};
    QTest::newRow("references of an identifier")
        << "textDocument/references" << 1 << 7 << QList<int>{10, 19};
    // Asked from the second definition, the answer is still the line of Tip: references go by name
    // and do not tell the two Hands apart.
    QTest::newRow("references of a name defined twice")
        << "textDocument/references" << 18 << 7 << QList<int>{15};
    QTest::newRow("references from a parent line")
        << "textDocument/references" << 10 << 11 << QList<int>{10, 19};
}

void TestLspProgram::navigation()
{
    QFETCH(QString, method);
    QFETCH(int, line);
    QFETCH(int, character);
    QFETCH(QList<int>, lines);
    OpenTheme open;
    // The context is meant for references; definition requests are sent it as well, which lets one
    // body serve all rows.
    const QJsonValue answer =
        open.Ask(method, open.At(line, character,
                                 {{"context", QJsonObject{{"includeDeclaration", false}}}}));
    // A null answer turns into an empty array here, so the row for the missing parent accepts null
    // as well as an empty list.
    QCOMPARE(StartLines(answer.toArray()), lines);
    for (const QJsonValue &location : answer.toArray())
        QCOMPARE(location["uri"].toString(), open.uri);
}

void TestLspProgram::hoverShowsThePlaceCommentsAndPictures()
{
    OpenTheme open;
    // The position is inside the comment text, not on a name: a hover anywhere in the block
    // describes the object around it.
    const QString clock =
        open.Ask("textDocument/hover", open.At(4, 2))["contents"]["value"].toString();
    QVERIFY2(clock.contains("`Theme` › `Clock`"), qPrintable(clock));
    QVERIFY(clock.contains("The clock face"));
    QVERIFY(clock.contains("face.bmp"));
    const QString tip =
        open.Ask("textDocument/hover", open.At(14, 7))["contents"]["value"].toString();
    QVERIFY2(tip.contains("`Theme` › `Clock` › `Hand` › `Tip`"), qPrintable(tip));
    // The theme says "hand.bmp" while the disk holds "Hand.bmp"; the hover has to show the
    // spelling that was found.
    const QString hand =
        open.Ask("textDocument/hover", open.At(11, 0))["contents"]["value"].toString();
    QVERIFY2(hand.contains("found as") && hand.contains("Hand.bmp"), qPrintable(hand));
    const QString lost =
        open.Ask("textDocument/hover", open.At(31, 0))["contents"]["value"].toString();
    QVERIFY2(lost.contains("not in the outline") && lost.contains("Nowhere"), qPrintable(lost));
    QVERIFY(open.Ask("textDocument/hover", open.At(33, 0)).isNull());

    // The picture as the preview finds it.
    const QJsonValue face = open.Ask("textDocument/definition", open.At(6, 12));
    // For a picture the answer is a single location, read here as an object, where the navigation
    // tests read an array.
    QCOMPARE(face["uri"].toString(), Uri(open.dir.filePath("face.bmp")));
    const QJsonValue resolved = open.Ask("textDocument/definition", open.At(11, 12));
    QCOMPARE(resolved["uri"].toString(), Uri(open.dir.filePath("Hand.bmp")));
}

void TestLspProgram::completionAfterTheParentKeyword()
{
    OpenTheme open;
    // In "PARENTID Loop1" the cursor at 11 stands after "Lo". The list is not narrowed to that
    // prefix; matching is left to the editor.
    const QJsonObject answer = open.Ask("textDocument/completion", open.At(27, 11)).toObject();
    QStringList labels;
    for (const QJsonValue &item : answer["items"].toArray())
        labels << item["label"].toString();
    // Every identifier but the object's own.
    QCOMPARE(labels, (QStringList{"Clock", "Hand", "Loop1", "Lost", "Tip"}));
    // The edit replaces only what stands before the cursor, from the start of the name at 9 to 11;
    // "op1" behind the cursor is not part of it.
    QCOMPARE(answer["items"][0]["textEdit"]["range"].toObject(), Range(27, 9, 11));
    QCOMPARE(answer["items"][0]["detail"].toString(), QStringLiteral("Theme › Clock"));
    // Anywhere else: nothing to offer.
    QCOMPARE(open.Ask("textDocument/completion", open.At(26, 8))["items"].toArray().size(), 0);
}

void TestLspProgram::renameChangesEveryLineNamingTheObject()
{
    OpenTheme open;
    const QJsonValue prepared = open.Ask("textDocument/prepareRename", open.At(9, 7));
    QCOMPARE(prepared["placeholder"].toString(), QStringLiteral("Hand"));
    QCOMPARE(prepared["range"].toObject(), Range(9, 6, 10));
    QVERIFY(open.Ask("textDocument/prepareRename", open.At(4, 1)).isNull());

    // The rename starts from a reference, Tip's PARENTID line, and must still reach the
    // definitions.
    const QJsonValue edit =
        open.Ask("textDocument/rename", open.At(15, 10, {{"newName", "Pointer"}}));
    const QJsonArray edits = edit["changes"][open.uri].toArray();
    // Both definitions of Hand change together with the one line that refers to them. Renaming
    // only one would change which object Tip belongs to.
    QCOMPARE(StartLines(edits), (QList<int>{9, 15, 18}));
    for (const QJsonValue &change : edits) {
        QCOMPARE(change["newText"].toString(), QStringLiteral("Pointer"));
        if (change["range"]["start"]["line"] == 15)
            QCOMPARE(change["range"].toObject(), Range(15, 9, 13));
    }
}

void TestLspProgram::renameRefusesNamesThatWouldNotReadBack_data()
{
    // Each row is tried as a new name for Clock. A rename must leave a file that reads back with
    // the same structure: a line feed would split the OBJID line, "Hand" would merge two objects,
    // and U+4E00 has no code in Windows-1252.
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks around it") << " Watch";
    QTest::newRow("a line end") << "Wat\nch";
    QTest::newRow("a name taken") << "Hand";
    QTest::newRow("cut by the analysis") << "The hand";
    QTest::newRow("not Windows-1252") << "Uhr\u4e00";
}

void TestLspProgram::renameRefusesNamesThatWouldNotReadBack()
{
    QFETCH(QString, name);
    OpenTheme open;
    const int id = open.client.Request("textDocument/rename", open.At(1, 7, {{"newName", name}}));
    // -32803 is the protocol's "request failed": the request was well formed, but the server
    // declines it for a reason the user can be told.
    QCOMPARE(open.client.ErrorOf(id), -32803);
    QCOMPARE(open.client.ErrorOf(
                 open.client.Request("textDocument/rename", open.At(4, 0, {{"newName", "Watch"}}))),
             -32803);
}

void TestLspProgram::foldingAndLinks()
{
    OpenTheme open;
    const QJsonArray ranges = open.AskDocument("textDocument/foldingRange").toArray();
    QVERIFY(ranges.contains(QJsonObject{{"startLine", 0}, {"endLine", 7}, {"kind", "region"}}));
    QVERIFY(ranges.contains(QJsonObject{{"startLine", 3}, {"endLine", 5}, {"kind", "comment"}}));
    // Seven closed OBJECT blocks and one COMMENTS block make eight. The stray "!object" in the
    // last line opens nothing and so adds no range.
    QCOMPARE(ranges.size(), 8);
    const QJsonArray links = open.AskDocument("textDocument/documentLink").toArray();
    // One link for each IMAGEFILE line, 6 and 11. The second target uses the spelling on disk, so
    // that following it opens a file that exists.
    QCOMPARE(links.size(), 2);
    QCOMPARE(links[0]["range"].toObject(), Range(6, 10, 18));
    QCOMPARE(links[0]["target"].toString(), Uri(open.dir.filePath("face.bmp")));
    QCOMPARE(links[1]["target"].toString(), Uri(open.dir.filePath("Hand.bmp")));
}

void TestLspProgram::quickFixes_data()
{
    // The line is where the cursor stands when fixes are asked for. The other columns give the
    // single edit expected and the name under which the second picture is saved.
    QTest::addColumn<int>("line");
    QTest::addColumn<QJsonObject>("range"); // of the one edit; empty: no fix
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("handOnDisk");
    QTest::newRow("a keyword in small letters") << 33 << Range(33, 0, 7) << "!OBJECT"
                                                << "Hand.bmp";
    QTest::newRow("a picture name in the wrong case") << 11 << Range(11, 10, 18) << "Hand.bmp"
                                                      << "Hand.bmp";
    // Names without "bmp" in small letters are never previewed.
    QTest::newRow("a picture name the fix would keep from the preview") << 11 << QJsonObject() << ""
                                                                        << "HAND.BMP";
    QTest::newRow("a missing parent: no certain fix") << 30 << QJsonObject() << ""
                                                      << "Hand.bmp";
}

void TestLspProgram::quickFixes()
{
    QFETCH(int, line);
    QFETCH(QJsonObject, range);
    QFETCH(QString, text);
    QFETCH(QString, handOnDisk);
    OpenTheme open(handOnDisk);
    // All diagnostics are passed as context, but the range is an empty one at the start of a
    // single line. The server must choose by the range, or the count of one below would fail.
    const QJsonArray actions =
        open.Ask("textDocument/codeAction",
                 {{"textDocument", QJsonObject{{"uri", open.uri}}},
                  {"range", Range(line, 0, 0)},
                  {"context", QJsonObject{{"diagnostics", open.diagnostics}}}})
            .toArray();
    // An empty range object marks the rows where no fix may be offered; there is then no edit to
    // apply.
    if (range.isEmpty()) {
        QVERIFY(actions.isEmpty());
        return;
    }
    QCOMPARE(actions.size(), 1);
    QCOMPARE(actions[0]["kind"].toString(), QStringLiteral("quickfix"));
    const QJsonArray edits = actions[0]["edit"]["changes"][open.uri].toArray();
    QCOMPARE(edits.size(), 1);
    QCOMPARE(edits[0]["range"].toObject(), range);
    QCOMPARE(edits[0]["newText"].toString(), text);
    // The action names the one diagnostic it resolves, which lets the editor tie the fix to that
    // problem.
    QCOMPARE(actions[0]["diagnostics"].toArray().size(), 1);

    // The edit applied, the problem is gone.
    open.client.Change(open.uri, 2, QJsonArray{QJsonObject{{"range", range}, {"text", text}}});
    // Waiting for version 2 rules out reading the diagnostics of the unedited text. Five problems
    // before must be four after: the fix removes its own and brings no new one.
    const QJsonArray after = open.client.Diagnostics(open.uri, 2);
    QCOMPARE(after.size(), open.diagnostics.size() - 1);
}

void TestLspProgram::editsAreFollowed()
{
    OpenTheme open;
    // "PARENTID Nowhere" becomes "PARENTID Clock": Lost is placed.
    open.client.Change(open.uri, 2,
                       QJsonArray{QJsonObject{{"range", Range(31, 9, 16)}, {"text", "Clock"}}});
    QVERIFY(!Codes(open.client.Diagnostics(open.uri, 2)).contains("missing-parent"));
    const QJsonArray symbols = open.AskDocument("textDocument/documentSymbol").toArray();
    // Once its parent exists, Lost moves out of the group of left-out objects and becomes the
    // third child of Clock.
    QCOMPARE(Names(symbols[0]["children"].toArray()), (QStringList{"Hand", "Hand", "Lost"}));
    // The whole text at once.
    open.client.Change(open.uri, 3, QJsonArray{QJsonObject{{"text", "OBJID only\r\n"}}});
    QCOMPARE(Codes(open.client.Diagnostics(open.uri, 3)), QStringList{"objid-at-end"});
    // Closing clears them.
    open.client.Notify("textDocument/didClose",
                       QJsonObject{{"textDocument", QJsonObject{{"uri", open.uri}}}});
    // The clearing message is told from earlier ones by having no version and an empty list for
    // this document. Without it the editor would keep showing problems of a closed file.
    QVERIFY(open.client.WaitFor([&](const QJsonObject &message) {
        return message["method"] == "textDocument/publishDiagnostics" &&
               message["params"]["uri"] == open.uri &&
               !message["params"].toObject().contains("version") &&
               message["params"]["diagnostics"].toArray().isEmpty();
    }));
    // After closing, the server no longer knows the document, so a request naming it has invalid
    // parameters, -32602.
    QCOMPARE(open.client.ErrorOf(open.client.Request("textDocument/hover", open.At(0, 0))), -32602);
}

void TestLspProgram::badInputLeavesTheServerAnswering_data()
{
    QTest::addColumn<bool>("initialized");
    QTest::addColumn<QByteArray>("bad");
    QTest::addColumn<int>("code"); // 0: no answer, a log line
    QTest::addColumn<QString>("logged");
    // Builds a correctly framed request with id 90; rest supplies the members after the id. Rows
    // that test the header itself write raw bytes instead.
    const auto request = [](const QByteArray &rest) {
        return ProgramClient::Frame(R"({"jsonrpc":"2.0","id":90,)" + rest + "}");
    };
    QTest::newRow("no Content-Length")
        << true << QByteArray("Content-Type: x\r\n\r\n{}") << 0 << "without Content-Length";
    QTest::newRow("negative length")
        << true << QByteArray("Content-Length: -2\r\n\r\n{}") << 0 << "negative";
    QTest::newRow("length not a number")
        << true << QByteArray("Content-Length: two\r\n\r\n{}") << 0 << "not a number";
    // The header announces 5,000,000 bytes to a server started with a budget of 1M, but only two
    // follow. The server has to refuse on the header alone; waiting for the body would swallow the
    // requests sent next.
    QTest::newRow("length past the memory budget")
        << true << QByteArray("Content-Length: 5000000\r\n\r\n{}") << 0 << "more than";
    // The frame is correct and only the body is cut short, so the error is JSON-RPC's parse error,
    // -32700. The next row is valid JSON that is not a request object, hence -32600.
    QTest::newRow("not JSON") << true << ProgramClient::Frame("{\"jsonrpc\":") << -32700
                              << "not JSON";
    QTest::newRow("not an object") << true << ProgramClient::Frame("[1]") << -32600 << "";
    QTest::newRow("unknown method")
        << true << request(R"("method":"textDocument/unheardOf")") << -32601 << "";
    // -32002 is the protocol's "server not initialized". The test sends initialize afterwards,
    // which must still work.
    QTest::newRow("a request before initialize")
        << false << request(R"("method":"textDocument/hover","params":{})") << -32002 << "";
    QTest::newRow("parameters of the wrong shape")
        << true << request(R"("method":"textDocument/hover","params":{"textDocument":7})") << -32602
        << "";
    QTest::newRow("a position outside the document")
        << true
        << request(
               R"("method":"textDocument/hover","params":{"textDocument":{"uri":"untitled:A.INI"},"position":{"line":40,"character":0}})")
        << -32602 << "";
}

void TestLspProgram::badInputLeavesTheServerAnswering()
{
    QFETCH(bool, initialized);
    QFETCH(QByteArray, bad);
    QFETCH(int, code);
    QFETCH(QString, logged);
    // The small budget is there for the row with the excessive length; the other rows stay well
    // below it.
    ProgramClient client({"--max-memory", "1M"});
    if (initialized) {
        client.Initialize();
        client.Open("untitled:A.INI", "OBJID a\r\nPARENTID 0\r\n");
    }
    client.SendRaw(bad);
    if (code != 0) {
        // An id the body could not give is answered with a null id.
        const QJsonObject answer =
            client.WaitFor([](const QJsonObject &message) { return message.contains("error"); })
                .value_or(QJsonObject());
        // If no error arrives, the empty object gives code 0, which differs from the expected
        // code, and the test fails instead of reading a missing value.
        QCOMPARE(answer["error"]["code"].toInt(), code);
    }
    if (!initialized)
        client.Initialize();
    // The shutdown request follows the bad bytes in the same stream. Its answer shows that the
    // server found the start of the next message again.
    const int id = client.Request("shutdown");
    QVERIFY2(client.Answer(id).contains("result"), qPrintable(client.Log()));
    if (!logged.isEmpty())
        QVERIFY2(client.LogLines(logged) == 1, qPrintable(client.Log()));
    client.Notify("exit");
    QCOMPARE(client.WaitForExit(), 0);
    QVERIFY(client.OutputClean());
}

void TestLspProgram::lineEndsSentOrOnDisk_data()
{
    QTest::addColumn<QByteArray>("disk"); // empty: no file
    QTest::addColumn<bool>("sentWithCr"); // the editor's text: CR LF, or line feeds alone
    QTest::addColumn<bool>("lfLineEnds");
    // The last column depends on the disk alone: LF sent for a CR LF file, or for no file, is no
    // problem, while an LF file is reported even if the editor sends CR LF.
    QTest::newRow("no file, CR LF sent") << QByteArray() << true << false;
    QTest::newRow("no file, LF sent") << QByteArray() << false << false;
    QTest::newRow("CR LF file, CR LF sent") << QByteArray("\r\n") << true << false;
    QTest::newRow("CR LF file, LF sent") << QByteArray("\r\n") << false << false;
    QTest::newRow("LF file, CR LF sent") << QByteArray("\n") << true << true;
    QTest::newRow("LF file, LF sent") << QByteArray("\n") << false << true;
}

void TestLspProgram::lineEndsSentOrOnDisk()
{
    QFETCH(QByteArray, disk);
    QFETCH(bool, sentWithCr);
    QFETCH(bool, lfLineEnds);
    QTemporaryDir dir;
    QString uri = "untitled:THEME.INI";
    // An empty byte array means that no file is written and the document keeps its untitled
    // address.
    if (!disk.isEmpty()) {
        const QString path = dir.filePath("THEME.INI");
        QByteArray onDisk = kTheme;
        onDisk.replace("\r\n", disk);
        WriteFile(path, onDisk);
        uri = Uri(path);
    }
    QByteArray sent = kTheme;
    if (!sentWithCr)
        sent.replace("\r\n", "\n");
    ProgramClient client;
    client.Initialize();
    client.Open(uri, QString::fromLatin1(sent));
    QJsonArray diagnostics = client.Diagnostics(uri, 1);
    QCOMPARE(Codes(diagnostics).contains("lf-line-ends"), lfLineEnds);
    if (lfLineEnds) {
        const QJsonObject lf = WithCode(diagnostics, "lf-line-ends");
        // The problem concerns the whole file but is reported once, at the first line.
        QCOMPARE(lf["range"]["start"]["line"].toInt(), 0);
        QVERIFY(lf["message"].toString().contains("fileformat=dos"));
        // Line ends are the editor's setting, not text: no edit is offered.
        const QJsonArray actions =
            client
                .Result(client.Request("textDocument/codeAction",
                                       QJsonObject{{"textDocument", QJsonObject{{"uri", uri}}},
                                                   {"range", Range(0, 0, 0)}}))
                .toArray();
        QVERIFY(actions.isEmpty());
    }
    // Whatever the editor sends, the analysis is the same; pictures aside, which depend on
    // the folder.
    QJsonArray rest;
    // A diagnostic about pictures depends on what lies beside the theme, and here no pictures are
    // written, so those are dropped along with the line end report before comparing.
    for (const QJsonValue &diagnostic : diagnostics) {
        if (diagnostic["code"] != "lf-line-ends" &&
            !diagnostic["code"].toString().contains("picture"))
            rest.append(diagnostic);
    }
    QCOMPARE(Codes(rest),
             (QStringList{"duplicate-name", "parent-cycle", "missing-parent", "keyword-case"}));
    // The same columns as with CR LF sent: a carriage return must not count as part of a name or
    // shift a position.
    QCOMPARE(WithCode(rest, "missing-parent")["range"].toObject(), Range(30, 6, 10));
}

void TestLspProgram::aDocumentPastTheBudgetGetsOneDiagnostic()
{
    ProgramClient client({"--max-memory", "1M"});
    client.Initialize();
    QByteArray big;
    // Each round adds 38 bytes, so the text ends just above 600 KiB. That is below the budget of
    // 1M, even with the line ends escaped in JSON, so the message itself gets through and the
    // document is what goes over.
    while (big.size() < 600 * 1024)
        big += "OBJECT\r\nOBJID x\r\nPARENTID 0\r\n!OBJECT\r\n";
    client.Open("untitled:BIG.INI", QString::fromLatin1(big));
    const QJsonArray diagnostics = client.Diagnostics("untitled:BIG.INI", 1);
    // All the objects are named x, which would otherwise be reported as duplicates. The single
    // message about the budget shows that it stands in place of the analysis.
    QCOMPARE(diagnostics.size(), 1);
    QVERIFY(diagnostics[0]["message"].toString().contains("--max-memory"));
    // The server goes on, and answers what it can.
    QVERIFY(client
                .Result(client.Request(
                    "textDocument/documentSymbol",
                    QJsonObject{{"textDocument", QJsonObject{{"uri", "untitled:BIG.INI"}}}}))
                .isNull());
    // Replacing the whole text with a short one brings the document back under the budget, and the
    // normal analysis returns without reopening it.
    client.Change("untitled:BIG.INI", 2, QJsonArray{QJsonObject{{"text", "OBJID a\r\n"}}});
    QCOMPARE(Codes(client.Diagnostics("untitled:BIG.INI", 2)), QStringList{"objid-at-end"});
}

void TestLspProgram::aDocumentThatIsNoFileGetsNoPictureProblems()
{
    ProgramClient client;
    client.Initialize();
    client.Open("untitled:THEME.INI", QString::fromLatin1(kTheme));
    const QJsonArray diagnostics = client.Diagnostics("untitled:THEME.INI", 1);
    // Guards the loop below, which would pass on an empty list without checking anything.
    QVERIFY(!diagnostics.isEmpty());
    for (const QJsonValue &diagnostic : diagnostics)
        QVERIFY(!diagnostic["code"].toString().contains("picture"));
    // An untitled document has no folder to look in, so its two IMAGEFILE lines give no links.
    QVERIFY(client
                .Result(client.Request(
                    "textDocument/documentLink",
                    QJsonObject{{"textDocument", QJsonObject{{"uri", "untitled:THEME.INI"}}}}))
                .toArray()
                .isEmpty());
}

// Runs with a core application and needs no display; QImage, used to write the pictures, works
// without a GUI application.
QTEST_GUILESS_MAIN(TestLspProgram)

#include "tst_lspprogram.moc"
