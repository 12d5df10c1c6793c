#include "app/lsp/DiagnosticPublisher.h"

#include <QJsonArray>
#include <QTest>

using namespace vl::lsp;

Q_DECLARE_METATYPE(vl::lsp::ProblemSeverity)
Q_DECLARE_METATYPE(vl::lsp::LineSpan)

class TestDiagnosticPublisher : public QObject
{
    Q_OBJECT

private slots:
    void oneProblem_data();
    void oneProblem();
    void closingClearsAndHasNoVersion();
};

void TestDiagnosticPublisher::oneProblem_data()
{
    QTest::addColumn<ProblemSeverity>("severity");
    QTest::addColumn<LineSpan>("span");
    QTest::addColumn<int>("severityNumber");
    QTest::addColumn<QList<int>>("range"); // line, start, end (UTF-16)
    // Line 1 is "PARENTID=é1😀": 13 UTF-16 units, 16 bytes in UTF-8; line 2 is empty.
    QTest::newRow("error, a name")
        << ProblemSeverity::Error << LineSpan{1, 9, 11} << 1 << QList<int>{1, 9, 10};
    QTest::newRow("warning, whole line")
        << ProblemSeverity::Warning << LineSpan{1} << 2 << QList<int>{1, 0, 13};
    QTest::newRow("note, to the line's end")
        << ProblemSeverity::Note << LineSpan{1, 4, LineSpan::kLineEnd} << 3 << QList<int>{1, 4, 13};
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
    snapshot.theme = MakeThemeText(snapshot.text); // UTF-8, for the 😀
    AnalysisResult result;
    result.problems.push_back({QString(), severity, QStringLiteral("m"), span, {}});

    const QJsonObject message = DiagnosticsMessage(snapshot, result, PositionEncoding::Utf16);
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
    QCOMPARE(end["line"].toInt(), range[0]);
}

void TestDiagnosticPublisher::closingClearsAndHasNoVersion()
{
    const QJsonObject params = ClearedMessage(QStringLiteral("untitled:x"))["params"].toObject();
    QCOMPARE(params["diagnostics"].toArray().size(), 0);
    QVERIFY(!params.contains("version"));
}

QTEST_APPLESS_MAIN(TestDiagnosticPublisher)
#include "tst_diagnosticpublisher.moc"
