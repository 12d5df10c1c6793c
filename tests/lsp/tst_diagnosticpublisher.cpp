/*
 * Checks the JSON that DiagnosticsMessage writes for a document snapshot and an analysis result.
 * One table follows a single problem from its severity and byte span to the protocol's numbers; a
 * second compares the written bytes with what QJsonDocument makes of the same message built as a
 * tree; the last test looks at the message for a closed document. No server runs: each snapshot is
 * built by hand, first its text and then the theme made from that text.
 */
#include "app/lsp/DiagnosticPublisher.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace vl::lsp;

// Test table columns travel through QVariant, which needs these types declared. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(vl::lsp::ProblemSeverity)
Q_DECLARE_METATYPE(vl::lsp::LineSpan)

class TestDiagnosticPublisher : public QObject
{
    Q_OBJECT

private slots:
    void oneProblem_data();
    void oneProblem();
    void writtenAsQJsonDocumentWould_data();
    void writtenAsQJsonDocumentWould();
    void closingClearsAndHasNoVersion();
};

namespace {

QJsonObject Parsed(const QByteArray &body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // A parse error yields an empty object, so the comparison that follows fails; the warning
    // tells why.
    if (error.error != QJsonParseError::NoError)
        qWarning() << error.errorString() << body.left(200);
    return document.object();
}

} // namespace

void TestDiagnosticPublisher::oneProblem_data()
{
    QTest::addColumn<ProblemSeverity>("severity");
    QTest::addColumn<LineSpan>("span");
    QTest::addColumn<int>("severityNumber");
    // Spans count bytes of the UTF-8 theme, ranges count UTF-16 units. In the first row bytes 9 to
    // 11 are the é, which is a single unit, so 9 to 10 is expected.
    QTest::addColumn<QList<int>>("range"); // line, start, end (UTF-16)
    // Line 1 is "PARENTID=é1😀": 13 UTF-16 units, 16 bytes in UTF-8; line 2 is empty.
    QTest::newRow("error, a name")
        << ProblemSeverity::Error << LineSpan{1, 9, 11} << 1 << QList<int>{1, 9, 10};
    // A span with just a line covers all of it: 9 units for "PARENTID=", 1 each for é and 1, and 2
    // for the emoji make 13.
    QTest::newRow("warning, whole line")
        << ProblemSeverity::Warning << LineSpan{1} << 2 << QList<int>{1, 0, 13};
    QTest::newRow("note, to the line's end")
        << ProblemSeverity::Note << LineSpan{1, 4, LineSpan::kLineEnd} << 3 << QList<int>{1, 4, 13};
    // An end before the start gives an empty range at the start, not a reversed one.
    QTest::newRow("end before start")
        << ProblemSeverity::Error << LineSpan{1, 5, 2} << 1 << QList<int>{1, 5, 5};
    QTest::newRow("line past the end: the last")
        << ProblemSeverity::Error << LineSpan{7, 0, 1} << 1 << QList<int>{2, 0, 0};
}

void TestDiagnosticPublisher::oneProblem()
{
    QFETCH(ProblemSeverity, severity);
    QFETCH(LineSpan, span);
    QFETCH(int, severityNumber);
    QFETCH(QList<int>, range);
    ThemeDocumentSnapshot snapshot;
    snapshot.uri = QStringLiteral("file:///t.ini");
    snapshot.version = 9;
    snapshot.text.SetText(QStringLiteral("OBJID=a\r\nPARENTID=é1😀\r\n"));
    // Must follow SetText, since the theme is made from the text; the spans are byte positions in
    // it.
    snapshot.theme = MakeThemeText(snapshot.text); // UTF-8, for the 😀
    AnalysisResult result;
    // The empty first string is the code and the empty last list holds the related lines, so both
    // members must be absent below.
    result.problems.push_back({QString(), severity, QStringLiteral("m"), span, {}});

    const QJsonObject message =
        Parsed(DiagnosticsMessage(snapshot, result, PositionEncoding::Utf16));
    QCOMPARE(message["method"].toString(), QStringLiteral("textDocument/publishDiagnostics"));
    const QJsonObject params = message["params"].toObject();
    QCOMPARE(params["uri"].toString(), snapshot.uri);
    QCOMPARE(params["version"].toInt(), 9);
    const QJsonObject diagnostic = params["diagnostics"].toArray()[0].toObject();
    QCOMPARE(diagnostic["severity"].toInt(), severityNumber);
    QVERIFY(!diagnostic.contains("code")); // none given
    QVERIFY(!diagnostic.contains("relatedInformation"));
    const QJsonObject start = diagnostic["range"].toObject()["start"].toObject();
    const QJsonObject end = diagnostic["range"].toObject()["end"].toObject();
    QCOMPARE(
        (QList<int>{start["line"].toInt(), start["character"].toInt(), end["character"].toInt()}),
        range);
    // The range ends on the line it starts on, also where that line was moved.
    QCOMPARE(end["line"].toInt(), range[0]);
}

void TestDiagnosticPublisher::writtenAsQJsonDocumentWould_data()
{
    QTest::addColumn<QString>("text"); // the message, the related line's message and the uri
    QTest::newRow("plain") << QStringLiteral("missing picture a.bmp");
    QTest::newRow("quotes, backslashes, slash")
        << QStringLiteral(R"(name "a\b" in C:\x\y.bmp, a/b)");
    // fromUtf16 stops at the first zero, so the zero character is added separately. The bar after
    // it shows whether the text goes on behind it.
    QTest::newRow("control characters")
        << QString::fromUtf16(u"\x01\b\f\n\r\t\x1f\x7f|") + QChar(0) + QStringLiteral("|");
    QTest::newRow("non-ASCII") << QString::fromUtf16(u"é€ ÿ \u0800 \uffff 😀");
    // A high half before a blank, a low half alone, and a high half at the very end.
    QTest::newRow("half a surrogate pair") << QString::fromUtf16(u"a\xd83d b\xde00 c\xdbff");
    QTest::newRow("empty") << QString();
}

void TestDiagnosticPublisher::writtenAsQJsonDocumentWould()
{
    QFETCH(QString, text);
    ThemeDocumentSnapshot snapshot;
    // The text goes into the uri as it is, so the uri needs the same escaping as the messages.
    snapshot.uri = QStringLiteral("file:///t/") + text;
    // Too large for 32 bits, so a version narrowed on the way would show.
    snapshot.version = 123456789012;
    snapshot.text.SetText(QStringLiteral("OBJID=a\r\nPARENTID=é1😀\r\nOBJID=b\r\n"));
    snapshot.theme = MakeThemeText(snapshot.text);
    AnalysisResult result;
    result.problems.push_back({QStringLiteral("duplicate-") + text,
                               ProblemSeverity::Warning,
                               text,
                               LineSpan{1, 9, 16},
                               {{LineSpan{0}, text}, {LineSpan{2, 6, 7}, QStringLiteral("x")}}});
    result.problems.push_back({QString(), ProblemSeverity::Note, text, LineSpan{5}, {}});

    // The same message as a tree of JSON values.
    const auto position = [](int line, int character) {
        return QJsonObject{{"line", line}, {"character", character}};
    };
    const auto range = [&](int line, int start, int end) {
        return QJsonObject{{"start", position(line, start)}, {"end", position(line, end)}};
    };
    const auto related = [&](QJsonObject span, const QString &message) {
        return QJsonObject{{"location", QJsonObject{{"uri", snapshot.uri}, {"range", span}}},
                           {"message", message}};
    };
    const QJsonArray diagnostics{
        QJsonObject{
            {"range", range(1, 9, 13)},
            {"severity", 2},
            {"source", "vlanalyse"},
            {"message", text},
            {"code", QStringLiteral("duplicate-") + text},
            {"relatedInformation", QJsonArray{related(range(0, 0, 7), text),
                                              related(range(2, 6, 7), QStringLiteral("x"))}}},
        QJsonObject{{"range", range(3, 0, 0)},
                    {"severity", 3},
                    {"source", "vlanalyse"},
                    {"message", text}}};
    const QJsonObject expected{{"jsonrpc", "2.0"},
                               {"method", "textDocument/publishDiagnostics"},
                               {"params", QJsonObject{{"uri", snapshot.uri},
                                                      {"diagnostics", diagnostics},
                                                      {"version", snapshot.version}}}};

    const QByteArray written = DiagnosticsMessage(snapshot, result, PositionEncoding::Utf16);
    // Compared as values first, so that a wrong value is told apart from a mere difference in
    // spelling or order.
    QCOMPARE(Parsed(written), expected);
    // QJsonObject keeps its keys sorted, so equal bytes also fix the order of the members: code,
    // message, range, relatedInformation, severity, source.
    QCOMPARE(written, QJsonDocument(expected).toJson(QJsonDocument::Compact));
}

void TestDiagnosticPublisher::closingClearsAndHasNoVersion()
{
    // Each publication replaces the one before it for the same uri, so an empty list removes what
    // the editor shows.
    const QJsonObject params = ClearedMessage(QStringLiteral("untitled:x"))["params"].toObject();
    QCOMPARE(params["diagnostics"].toArray().size(), 0);
    QVERIFY(!params.contains("version"));
}

// Runs the tests without an application object. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestDiagnosticPublisher)
#include "tst_diagnosticpublisher.moc"
