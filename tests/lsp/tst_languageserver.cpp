/*
 * Plays the editor against a ServerSession and checks what the language server answers, publishes,
 * logs and returns. Each test starts a server of its own, so nothing carries over between them.
 * The analyser behind it is a fake that reports the word BAD, so the BADs in a text decide which
 * diagnostics are expected, and Hold and Release fix when an analysis may finish. Messages are
 * handled in the order sent, so the answer to a later request shows that the input before it has
 * been read; several tests use an unknown request for just that.
 */
#include "app/desktop/Version.h"
#include "lsp/ServerSession.h"

#include <QDir>
#include <QTest>
#include <QUrl>

namespace {

// An untitled document has no file behind it, so nothing on disk has a say in its diagnostics. The
// test of line ends uses a real file instead.
const QString kUri = QStringLiteral("untitled:THEME.INI");

// Works on raw bytes, because the server's own FramedMessage takes an object and so cannot frame
// broken JSON, arrays or numbers.
QByteArray Frame(const QByteArray &body)
{
    return "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QJsonObject Position(int line, int character)
{
    return {{"line", line}, {"character", character}};
}

// Lines and characters count from 0, and the end lies just behind the last character.
QJsonObject Range(int startLine, int startCharacter, int endLine, int endCharacter)
{
    return {{"start", Position(startLine, startCharacter)},
            {"end", Position(endLine, endCharacter)}};
}

// An empty range replaces nothing, so the text is inserted.
QJsonObject Insert(int line, int character, const QString &text)
{
    return {{"range", Range(line, character, line, character)}, {"text", text}};
}

QJsonObject HoverParams(const QString &uri, const QJsonValue &position)
{
    return {{"textDocument", QJsonObject{{"uri", uri}}}, {"position", position}};
}

// A message that did not come and one with an empty list both give an empty array. Tests for which
// that matters check the optional itself.
QJsonArray DiagnosticsOf(const std::optional<QJsonObject> &message)
{
    return message ? message->value("params").toObject().value("diagnostics").toArray()
                   : QJsonArray();
}

// A diagnostic without a code adds an empty string, so the list is as long as the diagnostics and
// a stray one is noticed.
QStringList CodesOf(const std::optional<QJsonObject> &message)
{
    QStringList codes;
    for (const QJsonValue &diagnostic : DiagnosticsOf(message))
        codes << diagnostic.toObject().value("code").toString();
    return codes;
}

// An empty list is still sent as a list, so the rows with nothing offered test an empty offer and
// not a missing member.
QJsonObject InitializeWithEncodings(const QJsonArray &encodings)
{
    return {
        {"processId", QJsonValue::Null},
        {"clientInfo", QJsonObject{{"name", "test"}}},
        {"capabilities", QJsonObject{{"general", QJsonObject{{"positionEncodings", encodings}}}}}};
}

} // namespace

class TestLanguageServer : public QObject
{
    Q_OBJECT

private slots:
    void lifeCycleEndsWithItsStatus_data();
    void lifeCycleEndsWithItsStatus();
    void paramsNullAreNoParams();
    void initializeAnswersTheCapabilities_data();
    void initializeAnswersTheCapabilities();
    void badInputLeavesTheServerAnswering_data();
    void badInputLeavesTheServerAnswering();
    void requestsBeforeInitializeAndAfterShutdown();
    void diagnosticsInTheClientsEncoding_data();
    void diagnosticsInTheClientsEncoding();
    void editsFollowTheText_data();
    void editsFollowTheText();
    void aStaleResultIsNeverPublished();
    void closingDuringAnAnalysis();
    void aPauseInTypingAnalysesTheLastTextOnly();
    void aDocumentTooLargeGetsOneDiagnostic();
    void anEditOutsideTheTextIsReported();
    void lineEndsOnDisk_data();
    void lineEndsOnDisk();
};

void TestLanguageServer::lifeCycleEndsWithItsStatus_data()
{
    // The two rows with a shutdown end with 0 and the other four with 1. Whether the exit message
    // or the end of the input finishes the run makes no difference.
    QTest::addColumn<bool>("initialize");
    QTest::addColumn<bool>("shutdown");
    QTest::addColumn<bool>("exit"); // false: the input ends
    QTest::addColumn<int>("status");
    QTest::newRow("shutdown, exit") << true << true << true << 0;
    QTest::newRow("exit without shutdown") << true << false << true << 1;
    QTest::newRow("shutdown, end of input") << true << true << false << 0;
    QTest::newRow("end of input") << true << false << false << 1;
    QTest::newRow("exit before initialize") << false << false << true << 1;
    QTest::newRow("nothing at all") << false << false << false << 1;
}

void TestLanguageServer::lifeCycleEndsWithItsStatus()
{
    QFETCH(bool, initialize);
    QFETCH(bool, shutdown);
    QFETCH(bool, exit);
    QFETCH(int, status);
    ServerSession server;
    if (initialize)
        QVERIFY(server.Initialize().contains("result"));
    if (shutdown) {
        const QJsonObject answer = server.Answer(server.Request("shutdown"));
        QVERIFY(answer.contains("result"));
        // The answer to shutdown has a result that is null; the line before makes sure that the
        // member is there at all.
        QVERIFY(answer.value("result").isNull());
    }
    if (exit) {
        // The input stays open here, so the server has to return because of the message. In the
        // other branch it gets no message and sees its input end.
        server.Notify("exit");
        QCOMPARE(server.WaitForExit(), status);
    } else {
        QCOMPARE(server.CloseAndWait(), status);
    }
}

void TestLanguageServer::paramsNullAreNoParams()
{
    ServerSession server;
    QVERIFY(server.Initialize().contains("result"));
    // The member is sent with the value null, not left out. A string in the same place is refused
    // in the table of bad input.
    const QJsonObject answer = server.Answer(server.Request("shutdown", QJsonValue::Null));
    QVERIFY2(answer.contains("result"), qPrintable(server.Log()));
    server.Notify("exit", QJsonValue::Null);
    QCOMPARE(server.WaitForExit(), 0);
}

void TestLanguageServer::initializeAnswersTheCapabilities_data()
{
    QTest::addColumn<QJsonArray>("offered");
    QTest::addColumn<QString>("encoding");
    QTest::newRow("none offered") << QJsonArray() << "utf-16";
    // UTF-8 is chosen although it stands second in the offer, so the order of the list does not
    // decide.
    QTest::newRow("UTF-8 offered") << QJsonArray{"utf-16", "utf-8"} << "utf-8";
    // An offer without an encoding the server knows falls back to UTF-16, the protocol's default.
    QTest::newRow("only UTF-32") << QJsonArray{"utf-32"} << "utf-16";
}

void TestLanguageServer::initializeAnswersTheCapabilities()
{
    QFETCH(QJsonArray, offered);
    QFETCH(QString, encoding);
    ServerSession server;
    const QJsonObject result =
        server.Initialize(InitializeWithEncodings(offered))["result"].toObject();
    // The version is compared with the program's own constant, so a new release needs no change
    // here.
    QCOMPARE(result["serverInfo"].toObject(),
             (QJsonObject{{"name", "vlanalyse"}, {"version", kProgramVersion}}));
    const QJsonObject capabilities = result["capabilities"].toObject();
    QCOMPARE(capabilities["positionEncoding"].toString(), encoding);
    const QJsonObject sync = capabilities["textDocumentSync"].toObject();
    QCOMPARE(sync["openClose"], QJsonValue(true));
    // 2 stands for incremental changes: the editor may send ranges, as the tests of edits do, and
    // not just whole texts.
    QCOMPARE(sync["change"], QJsonValue(2));
    // Asks the editor to tell of saves, upon which the server reads the file's line ends again.
    QVERIFY(sync["save"].isObject());
    // Only the presence of these is checked. What codeActionProvider and completionProvider
    // contain is looked at below.
    for (const char *provider :
         {"documentSymbolProvider", "definitionProvider", "referencesProvider", "hoverProvider",
          "completionProvider", "documentLinkProvider", "renameProvider", "foldingRangeProvider",
          "codeActionProvider"})
        QVERIFY2(capabilities.contains(provider), provider);
    QCOMPARE(capabilities["codeActionProvider"].toObject()["codeActionKinds"],
             QJsonValue(QJsonArray{"quickfix"}));
    QVERIFY(
        !capabilities["completionProvider"].toObject()["triggerCharacters"].toArray().isEmpty());
}

void TestLanguageServer::badInputLeavesTheServerAnswering_data()
{
    QTest::addColumn<QByteArray>("bad");
    // The negative codes are those of JSON-RPC: -32700 for unreadable JSON, -32600 for an invalid
    // request, -32601 for an unknown method and -32602 for wrong parameters.
    QTest::addColumn<int>("code"); // 0: no answer, a log line
    QTest::addColumn<QString>("logged");
    // Wraps the members that follow "jsonrpc", so a row shows only what is special about it.
    const auto request = [](const QByteArray &rest) {
        return Frame(R"({"jsonrpc":"2.0",)" + rest + "}");
    };
    QTest::newRow("no Content-Length")
        << QByteArray("Content-Type: x\r\n\r\n{}") << 0 << "without Content-Length";
    QTest::newRow("negative length")
        << QByteArray("Content-Length: -2\r\n\r\n{}") << 0 << "negative";
    QTest::newRow("length not a number")
        << QByteArray("Content-Length: two\r\n\r\n{}") << 0 << "not a number";
    // 5000000 bytes against the 1048576 of the session's memory budget. The body is never sent in
    // that length, so the reader must not wait for it.
    QTest::newRow("length past the budget")
        << QByteArray("Content-Length: 5000000\r\n\r\n{}") << 0 << "more than";
    // The frame is fine and the JSON inside breaks off, so the server can answer, unlike in the
    // framing rows above.
    QTest::newRow("not JSON") << Frame("{\"jsonrpc\":") << -32700 << "not JSON";
    QTest::newRow("an array") << Frame("[1]") << -32600 << "not a JSON object";
    QTest::newRow("a number") << Frame("5") << -32600 << "not a JSON object";
    QTest::newRow("jsonrpc 1.0") << Frame(R"({"jsonrpc":"1.0","id":1,"method":"shutdown"})")
                                 << -32600 << "must be \"2.0\"";
    QTest::newRow("id true") << request(R"("id":true,"method":"shutdown")") << -32600
                             << "\"id\" must be";
    // An id may be a string or a whole number.
    QTest::newRow("id a fraction")
        << request(R"("id":1.5,"method":"shutdown")") << -32600 << "\"id\" must be";
    QTest::newRow("method a number")
        << request(R"("id":3,"method":7)") << -32600 << "\"method\" must be";
    QTest::newRow("params a string")
        << request(R"("id":3,"method":"shutdown","params":"x")") << -32600 << "\"params\" must be";
    QTest::newRow("unknown request")
        << request(R"("id":3,"method":"textDocument/unheardOf")") << -32601 << "unheardOf";
    // A notification starting with "$/" may be ignored, but a request must have its answer
    // whatever its name.
    QTest::newRow("unknown request with $/")
        << request(R"("id":3,"method":"$/unheardOf")") << -32601 << "unheardOf";
    // An array is a legal form of params in JSON-RPC, so the request itself is valid and it is
    // hover that refuses it: -32602 and not -32600.
    QTest::newRow("params an array")
        << request(R"("id":3,"method":"textDocument/hover","params":[])") << -32602
        << "params: an object expected";
    // The number is sent as a string and must be refused, not converted. The log has to name the
    // member at fault.
    QTest::newRow("line a string")
        << request(
               R"("id":3,"method":"textDocument/hover","params":{"textDocument":{"uri":"untitled:THEME.INI"},"position":{"line":"0","character":0}})")
        << -32602 << "position.line";
    QTest::newRow("negative character")
        << request(
               R"("id":3,"method":"textDocument/hover","params":{"textDocument":{"uri":"untitled:THEME.INI"},"position":{"line":0,"character":-1}})")
        << -32602 << "position.character";
    QTest::newRow("position outside")
        << request(
               R"("id":3,"method":"textDocument/hover","params":{"textDocument":{"uri":"untitled:THEME.INI"},"position":{"line":9,"character":0}})")
        << -32602 << "outside";
    // The start is valid and only the end lies outside, so the message must name the end.
    QTest::newRow("range outside")
        << request(
               R"("id":3,"method":"textDocument/codeAction","params":{"textDocument":{"uri":"untitled:THEME.INI"},"range":{"start":{"line":0,"character":0},"end":{"line":5,"character":0}},"context":{"diagnostics":[]}})")
        << -32602 << "range.end";
    QTest::newRow("document not open")
        << request(
               R"("id":3,"method":"textDocument/hover","params":{"textDocument":{"uri":"untitled:OTHER"},"position":{"line":0,"character":0}})")
        << -32602 << "not an open document";
    QTest::newRow("second initialize")
        << request(R"("id":3,"method":"initialize","params":{"capabilities":{}})") << -32600
        << "initialized already";
    // A message without an id is a notification. It gets no answer even when it is wrong, so the
    // log is the only trace.
    QTest::newRow("unknown notification")
        << request(R"("method":"custom/thing")") << 0 << "Unknown notification";
    QTest::newRow("notification of the wrong shape")
        << request(R"("method":"textDocument/didOpen","params":{"textDocument":{"uri":3}})") << 0
        << "textDocument.uri";
    QTest::newRow("cancel of the wrong shape")
        << request(R"("method":"$/cancelRequest","params":{"id":[]})") << 0 << "Ignored";
    // Has an id but no method, so it is taken for an answer to a request the server never made.
    QTest::newRow("a response") << request(R"("id":77,"result":null)") << 0 << "A response";
}

void TestLanguageServer::badInputLeavesTheServerAnswering()
{
    QFETCH(QByteArray, bad);
    QFETCH(int, code);
    QFETCH(QString, logged);
    ServerSession server;
    server.Initialize();
    server.Open(kUri, QStringLiteral("OBJECT\r\nOBJID=a\r\n"));
    server.SendRaw(bad);
    // Initialize used id 1 and this request gets 2, so its answer cannot be mixed up with the
    // errors for the rows that use id 3.
    const int valid = server.Request("textDocument/hover", HoverParams(kUri, Position(1, 2)));
    const QJsonObject answer = server.Answer(valid);
    QVERIFY2(answer.contains("result"), qPrintable(server.Log()));
    // A hover with nothing to show is answered with null, which still is a result and not an
    // error.
    QVERIFY(answer["result"].isNull());

    QList<int> errors;
    // Input is handled in order, so by the time the hover is answered any error for the bad input
    // is in the list too.
    for (const QJsonObject &message : server.Received()) {
        if (message.contains("error"))
            errors << message["error"].toObject()["code"].toInt();
    }
    QCOMPARE(errors, code ? QList<int>{code} : QList<int>());
    // Exactly one line, for the rows with an error answer as well as for those without one.
    QVERIFY2(server.LogLines(logged) == 1, qPrintable(server.Log()));
}

void TestLanguageServer::requestsBeforeInitializeAndAfterShutdown()
{
    ServerSession server;
    // -32002 is the protocol's code for a server that is not initialized yet.
    QCOMPARE(
        server.ErrorOf(server.Request("textDocument/hover", HoverParams(kUri, Position(0, 0)))),
        -32002);
    server.Open(kUri, QStringLiteral("BAD")); // dropped: not initialized
    QVERIFY(server.Initialize().contains("result"));
    // The document was opened too early and dropped, so it is unknown now and the hover fails on
    // its parameters, no longer on the server's state.
    QCOMPARE(
        server.ErrorOf(server.Request("textDocument/hover", HoverParams(kUri, Position(0, 0)))),
        -32602);
    QCOMPARE(server.LogLines("Dropped textDocument/didOpen"), 1);
    // The dropped text held a BAD and still never reached the analyser.
    QCOMPARE(server.analyser.Started(), 0);

    QVERIFY(server.Answer(server.Request("shutdown")).contains("result"));
    // After shutdown the same request is invalid as such, whatever document it names.
    QCOMPARE(
        server.ErrorOf(server.Request("textDocument/hover", HoverParams(kUri, Position(0, 0)))),
        -32600);
    // A second shutdown is refused like any other request, and the exit status below is still 0.
    QCOMPARE(server.ErrorOf(server.Request("shutdown")), -32600);
    server.Notify("exit");
    QCOMPARE(server.WaitForExit(), 0);
}

void TestLanguageServer::diagnosticsInTheClientsEncoding_data()
{
    QTest::addColumn<QJsonArray>("offered");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    // "😀" is no Windows-1252 letter: the theme is UTF-8.
    QTest::newRow("UTF-8 theme, UTF-16 client") << QJsonArray() << "x😀é BAD\r\nBAD" << 5 << 8;
    // Before BAD stand x, the emoji, é and a blank: 1 + 2 + 1 + 1 = 5 UTF-16 units in the row
    // above, 1 + 4 + 2 + 1 = 8 bytes here.
    QTest::newRow("UTF-8 theme, UTF-8 client")
        << QJsonArray{"utf-8"} << "x😀é BAD\r\nBAD" << 8 << 11;
    // Both letters exist in Windows-1252 with one byte each, so theme and UTF-16 columns agree at
    // 3. For the UTF-8 client below the same place is 2 + 3 + 1 = 6, so the server has to convert
    // from the theme's encoding.
    QTest::newRow("Windows-1252 theme, UTF-16 client") << QJsonArray() << "é€ BAD\nBAD" << 3 << 6;
    QTest::newRow("Windows-1252 theme, UTF-8 client")
        << QJsonArray{"utf-8"} << "é€ BAD\nBAD" << 6 << 9;
}

void TestLanguageServer::diagnosticsInTheClientsEncoding()
{
    QFETCH(QJsonArray, offered);
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, end);
    ServerSession server;
    server.Initialize(InitializeWithEncodings(offered));
    server.Open(kUri, text, 4);
    const QJsonArray diagnostics = DiagnosticsOf(server.Diagnostics(kUri, 4));
    QCOMPARE(diagnostics.size(), 2);
    const QJsonObject first = diagnostics[0].toObject();
    QCOMPARE(first["range"].toObject(), Range(0, start, 0, end));
    QCOMPARE(first["code"].toString(), QStringLiteral("bad-word"));
    QCOMPARE(first["severity"].toInt(), 1);
    QCOMPARE(first["source"].toString(), QStringLiteral("vlanalyse"));
    QCOMPARE(first["message"].toString(), QStringLiteral("a bad word"));
    const QJsonObject related = first["relatedInformation"].toArray()[0].toObject();
    QCOMPARE(related["location"].toObject(),
             (QJsonObject{{"uri", kUri}, {"range", Range(1, 0, 1, 3)}}));
    QCOMPARE(related["message"].toString(), QStringLiteral("also here"));
}

void TestLanguageServer::editsFollowTheText_data()
{
    QTest::addColumn<QString>("lineEnd");
    QTest::addColumn<QJsonArray>("offered");
    // The emoji takes 2 UTF-16 units or 4 UTF-8 bytes and the equals sign 1, hence 3 and 5.
    QTest::addColumn<int>("column"); // after "😀=" in the client's encoding
    // The protocol counts all three as line ends, so line numbers must come out the same whichever
    // one the editor uses.
    for (const QString &lineEnd :
         {QStringLiteral("\r\n"), QStringLiteral("\n"), QStringLiteral("\r")}) {
        const QByteArray name = lineEnd == "\r\n" ? "CR LF" : lineEnd == "\n" ? "LF" : "CR";
        QTest::newRow(name + ", UTF-16") << lineEnd << QJsonArray() << 3;
        QTest::newRow(name + ", UTF-8") << lineEnd << QJsonArray{"utf-8"} << 5;
    }
}

void TestLanguageServer::editsFollowTheText()
{
    QFETCH(QString, lineEnd);
    QFETCH(QJsonArray, offered);
    QFETCH(int, column);
    ServerSession server;
    server.Initialize(InitializeWithEncodings(offered));
    server.Open(kUri, "first" + lineEnd + "😀=" + lineEnd + "BAD");
    // Waits for version 1 before editing. Otherwise the change could fall into the pause and
    // version 1 would never be published.
    QCOMPARE(DiagnosticsOf(server.Diagnostics(kUri, 1)).size(), 1);
    // Insert on line 1 after the non-BMP character, and take the last line's word away.
    server.Change(
        kUri, 2,
        {Insert(1, column, "BAD"), QJsonObject{{"range", Range(2, 0, 2, 3)}, {"text", "ok"}}});
    const QJsonArray diagnostics = DiagnosticsOf(server.Diagnostics(kUri, 2));
    QCOMPARE(diagnostics.size(), 1);
    // BAD is ASCII and so 3 long in either encoding.
    QCOMPARE(diagnostics[0].toObject()["range"].toObject(), Range(1, column, 1, column + 3));
    const auto seen = server.analyser.Seen();
    // Whatever line end the editor sent, the analyser gets CR LF. The four escaped bytes are the
    // emoji in UTF-8.
    QCOMPARE(QByteArray::fromStdString(seen.back().theme.bytes),
             QByteArray("first\r\n\xF0\x9F\x98\x80=BAD\r\nok"));
}

void TestLanguageServer::aStaleResultIsNeverPublished()
{
    ServerSession server;
    server.Initialize();
    // Set before the document is opened, so the first analysis cannot finish before the edit
    // arrives.
    server.analyser.Hold();
    server.Open(kUri, QStringLiteral("BAD"), 1);
    // The analysis must have begun before the change is sent; a change within the pause would
    // replace version 1, and no stale result would arise.
    QVERIFY(server.analyser.WaitStarted(1));
    // The edit comes while version 1 is being analysed.
    server.Change(kUri, 2, {QJsonObject{{"text", "fine\nBAD"}}});
    // The answer comes while the analysis is still held, which shows that the change was read and
    // that an analysis does not stop the server from reading.
    QCOMPARE(server.ErrorOf(server.Request("textDocument/unheardOf")), -32601); // read on
    server.analyser.Release();
    const QJsonArray diagnostics = DiagnosticsOf(server.Diagnostics(kUri, 2));
    QCOMPARE(diagnostics.size(), 1);
    QCOMPARE(diagnostics[0].toObject()["range"].toObject()["start"].toObject()["line"].toInt(), 1);
    // With a timeout of 0 this searches what has been received up to version 2's message, where a
    // stale publication would stand.
    QVERIFY(!server.Diagnostics(kUri, 1, 0));
    // Both versions were analysed, so the first result did exist and was left unpublished.
    QCOMPARE(server.analyser.Started(), 2);
}

void TestLanguageServer::closingDuringAnAnalysis()
{
    ServerSession server;
    server.Initialize();
    server.analyser.Hold();
    server.Open(kUri, QStringLiteral("BAD"), 1);
    QVERIFY(server.analyser.WaitStarted(1));
    server.Notify("textDocument/didClose",
                  QJsonObject{{"textDocument", QJsonObject{{"uri", kUri}}}});
    // Asked for without a version, because the clearing message has none. It arrives while the
    // analysis is held, so closing does not wait for it.
    const std::optional<QJsonObject> cleared = server.Diagnostics(kUri);
    QVERIFY(cleared);
    QVERIFY(DiagnosticsOf(cleared).isEmpty());
    server.analyser.Release();
    // Makes sure the result of the closed document exists before the test looks for its absence.
    QVERIFY(server.analyser.WaitFinished(1));
    QCOMPARE(server.ErrorOf(server.Request("textDocument/unheardOf")), -32601);
    // Waits 200 ms more, since a wrongly published result could come after the answer above.
    QVERIFY(!server.Diagnostics(kUri, 1, 200));
}

void TestLanguageServer::aPauseInTypingAnalysesTheLastTextOnly()
{
    auto options = ServerSession::Options();
    // Far longer than the server needs to read the one write, so all four versions fall within a
    // single pause.
    options.pause = std::chrono::milliseconds(300);
    ServerSession server(options);
    server.Initialize();
    // Typed faster than the pause: one write holds the opening and three edits.
    const auto notification = [](const QString &method, const QJsonObject &params) {
        return vl::lsp::FramedMessage({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
    };
    // Built by hand as one byte array; Open and Change would write each message on its own.
    QByteArray typing = notification(
        "textDocument/didOpen",
        {{"textDocument",
          QJsonObject{{"uri", kUri}, {"languageId", "theme"}, {"version", 1}, {"text", ""}}}});
    for (int version = 2; version <= 4; ++version) {
        // Version 2 inserts B at column 0, version 3 A at 1 and version 4 D at 2, so the text is
        // BAD only at version 4.
        const QString letter = QStringLiteral("BAD").mid(version - 2, 1);
        typing += notification("textDocument/didChange",
                               {{"textDocument", QJsonObject{{"uri", kUri}, {"version", version}}},
                                {"contentChanges", QJsonArray{Insert(0, version - 2, letter)}}});
    }
    server.SendRaw(typing);
    QCOMPARE(DiagnosticsOf(server.Diagnostics(kUri, 4)).size(), 1);
    // One analysis for four versions, and the next line shows that it saw the last one.
    QCOMPARE(server.analyser.Started(), 1);
    QCOMPARE(server.analyser.Seen().front().version, qint64(4));
}

void TestLanguageServer::aDocumentTooLargeGetsOneDiagnostic()
{
    auto options = ServerSession::Options();
    options.memoryBudget = 4096; // documents of 2048 bytes at most
    ServerSession server(options);
    server.Initialize();
    // 1100 characters, but 2200 bytes of theme text once the line ends are CR LF.
    server.Open(kUri, QString(1100, u'\n'));
    const QJsonArray diagnostics = DiagnosticsOf(server.Diagnostics(kUri, 1));
    QCOMPARE(diagnostics.size(), 1);
    // The 2 KB are the 2048 bytes that half of the budget of 4096 allows.
    QVERIFY(diagnostics[0].toObject()["message"].toString().contains("larger than the 2 KB"));
    // The server refuses the text itself; the analyser is never asked.
    QCOMPARE(server.analyser.Started(), 0);
    // A change without a range replaces the whole text. It is small enough, so the document is
    // analysed as usual again.
    server.Change(kUri, 2, {QJsonObject{{"text", "BAD"}}});
    QCOMPARE(CodesOf(server.Diagnostics(kUri, 2)), QStringList{"bad-word"});
}

void TestLanguageServer::anEditOutsideTheTextIsReported()
{
    ServerSession server;
    server.Initialize();
    server.Open(kUri, QStringLiteral("a\nb"));
    QVERIFY(server.Diagnostics(kUri, 1));
    server.Change(kUri, 2, {Insert(9, 0, "BAD")});
    const QJsonArray diagnostics = DiagnosticsOf(server.Diagnostics(kUri, 2));
    // The editor is told through a diagnostic for the version of the failed edit, since a
    // notification has no answer that could carry an error.
    QCOMPARE(diagnostics.size(), 1);
    QVERIFY(diagnostics[0].toObject()["message"].toString().contains("could not be applied"));
    QCOMPARE(server.LogLines("is out of step with the editor"), 1);
    // Range edits are skipped until the whole text comes.
    server.Change(kUri, 3, {Insert(0, 0, "BAD")});
    // The whole text makes both sides agree again, and the normal diagnostics return with it.
    server.Change(kUri, 4, {QJsonObject{{"text", "x\nBAD"}}});
    QCOMPARE(CodesOf(server.Diagnostics(kUri, 4)), QStringList{"bad-word"});
    // Nothing was published for the skipped version. Its message would have come before that of
    // version 4, so no wait is needed.
    QVERIFY(!server.Diagnostics(kUri, 3, 0));
    QCOMPARE(server.LogLines("skipped an edit at 0:0 while the text is out of step"), 1);
}

void TestLanguageServer::lineEndsOnDisk_data()
{
    QTest::addColumn<QByteArray>("disk");
    QTest::addColumn<QString>("sent");
    // Follows the file on disk and not the text sent: the second and the fourth row have the two
    // differ.
    QTest::addColumn<bool>("lfLineEnds");
    const QByteArray crlf = "OBJECT\r\nOBJID=a\r\n";
    const QByteArray lf = "OBJECT\nOBJID=a\n";
    QTest::newRow("CR LF file sent with CR LF") << crlf << QString(crlf) << false;
    QTest::newRow("CR LF file sent with LF") << crlf << QString(lf) << false;
    QTest::newRow("LF file sent with LF") << lf << QString(lf) << true;
    QTest::newRow("LF file sent with CR LF") << lf << QString(crlf) << true;
}

void TestLanguageServer::lineEndsOnDisk()
{
    QFETCH(QByteArray, disk);
    QFETCH(QString, sent);
    QFETCH(bool, lfLineEnds);
    QTemporaryDir dir;
    // The blank in the name has to be encoded in the uri, so the server finds the file only if it
    // decodes the uri.
    const QString path = QDir(dir.path()).filePath("my theme.ini");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(disk);
    file.close();
    const QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    // Checks the test's own premise: the blank really was encoded.
    QVERIFY(uri.contains("%20"));

    ServerSession server;
    server.Initialize();
    server.Open(uri, sent);
    const QStringList expected = lfLineEnds ? QStringList{"lf-line-ends"} : QStringList();
    QCOMPARE(CodesOf(server.Diagnostics(uri, 1)), expected);

    // Saved the other way: the file is read again.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file now has the opposite line ends of before, so reading it again must turn the
    // diagnostic round.
    file.write(lfLineEnds ? QByteArray("OBJECT\r\n") : QByteArray("OBJECT\n"));
    file.close();
    server.Change(uri, 2, {QJsonObject{{"text", "OBJECT\n"}}});
    QCOMPARE(CodesOf(server.Diagnostics(uri, 2)), expected); // not read on a change
    server.Notify("textDocument/didSave", QJsonObject{{"textDocument", QJsonObject{{"uri", uri}}}});
    // Diagnostics(uri, 2) would return the message published before the save, which has the same
    // version. The match is on the codes instead: they are the opposite of what was expected so
    // far, so no earlier message fits.
    QVERIFY(server.WaitFor([&](const QJsonObject &message) {
        return message["method"] == "textDocument/publishDiagnostics" &&
               CodesOf(message) == (lfLineEnds ? QStringList() : QStringList{"lf-line-ends"});
    }));
}

// No application object is created; the server runs on the session's own thread.
QTEST_APPLESS_MAIN(TestLanguageServer)
#include "tst_languageserver.moc"
