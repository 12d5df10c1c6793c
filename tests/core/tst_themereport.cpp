/*
 * Checks how theme problems are ordered and written out. One test gives the same problems to the
 * compact findings store and to a plain list sorted here, then expects the same order, counts and
 * JSON from both. The other builds each report a second time with Qt's JSON classes and compares
 * the bytes, using texts that are hard to escape.
 */
#include "core/check/PictureCheck.h"
#include "core/check/ThemeFindings.h"
#include "core/check/ThemeReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <algorithm>
#include <tuple>

using namespace vl;

namespace {

// Any letter other than e or w becomes a note, so a mistyped row does not fail here.
Severity SeverityOf(QChar letter)
{
    return letter == 'e' ? Severity::Error : letter == 'w' ? Severity::Warning : Severity::Note;
}

// "LINE CODE" of each problem, in the order given.
QStringList Found(const ThemeProblems &problems)
{
    QStringList found;
    for (const ThemeProblem &problem : problems)
        found << QString::number(problem.line) + ' ' + problem.code;
    return found;
}

// The document Qt writes for the same report.
QByteArray QtJson(const QString &file, const ThemeProblems &problems)
{
    QJsonArray list;
    for (const ThemeProblem &problem : problems) {
        // QJsonObject keeps its keys sorted, so the order written here has no effect: code comes
        // first and severity last in the output, and JsonReport has to match that.
        list.append(QJsonObject{{"line", problem.line},
                                {"severity", SeverityName(problem.severity)},
                                {"code", problem.code},
                                {"message", problem.message},
                                {"objects", QJsonArray::fromStringList(problem.objects)},
                                {"paths", QJsonArray::fromStringList(problem.paths)}});
    }
    const ProblemCounts counts = CountProblems(problems);
    const QJsonObject report{{"file", file},
                             {"counts", QJsonObject{{"error", counts.errors},
                                                    {"warning", counts.warnings},
                                                    {"note", counts.notes}}},
                             {"problems", list}};
    return QJsonDocument(report).toJson(QJsonDocument::Indented);
}

} // namespace

class TestThemeReport : public QObject
{
    Q_OBJECT

private slots:
    void missingPicturesInLineOrder_data();
    void missingPicturesInLineOrder();
    void jsonAsQtWritesIt_data();
    void jsonAsQtWritesIt();
};

void TestThemeReport::missingPicturesInLineOrder_data()
{
    QTest::addColumn<QStringList>("problems"); // "LINE SEVERITY", in the order found
    QTest::addColumn<QList<int>>("missing");   // lines of missing pictures, found last
    QTest::newRow("none missing") << QStringList{"3 w", "1 e", "3 e"} << QList<int>{};
    QTest::newRow("only missing") << QStringList{} << QList<int>{2, 7};
    // Merging has to cope with a missing picture ahead of the first problem, between two, and
    // after the last one.
    QTest::newRow("before, between and after") << QStringList{"5 e", "9 n"} << QList<int>{1, 6, 12};
    // On a line of its own: after that line's errors, before its warnings and notes.
    QTest::newRow("sharing lines")
        << QStringList{"4 n", "4 w", "4 e", "8 e", "8 e", "10 w"} << QList<int>{4, 8, 10};
}

// Missing pictures kept small come out where the problems they stand for would be sorted.
void TestThemeReport::missingPicturesInLineOrder()
{
    QFETCH(QStringList, problems);
    QFETCH(QList<int>, missing);
    ThemeFindings findings;
    // The same folder is passed to MissingPictureProblem below, since the paths in both reports
    // must agree.
    findings.SetPictureFolder("/themes");
    ThemeProblems expected;
    for (const QString &problem : problems) {
        const QStringList parts = problem.split(' ');
        // The code repeats the severity letter, so Found can tell apart problems that share a
        // line.
        ThemeProblem added{
            parts[0].toInt(), SeverityOf(parts[1][0]), "code-" + parts[1], "m", {}, {}};
        expected.push_back(added);
        findings.Add(added);
    }
    for (const int line : missing) {
        const std::string name = "pic" + std::to_string(line) + "\\a.bmp";
        findings.AddMissingPicture(line, name);
        // Appended after all other problems, so the stable sort puts it behind those with the same
        // line and severity.
        expected.push_back(MissingPictureProblem("/themes", name, line));
    }
    std::stable_sort(expected.begin(), expected.end(), [](const auto &a, const auto &b) {
        return std::tie(a.line, a.severity) < std::tie(b.line, b.severity);
    });
    findings.SortByLine();
    const ProblemCounts counts = findings.Counts();
    QCOMPARE(counts.errors + counts.warnings + counts.notes, int(expected.size()));
    QCOMPARE(counts.errors, CountProblems(expected).errors);
    ThemeProblems walked;
    findings.ForEach([&walked](const ThemeProblem &problem) { walked.push_back(problem); });
    QCOMPARE(Found(walked), Found(expected));
    // Found shows line and code only; the JSON also compares severity, message, objects and paths.
    QCOMPARE(JsonReport("t.INI", walked), JsonReport("t.INI", expected));
    // Taking the problems empties the findings, so this has to follow the counts and the walk.
    QCOMPARE(Found(findings.TakeProblems()), Found(expected));
    QVERIFY(findings.Empty());
    if (!missing.isEmpty())
        QVERIFY(TextReport("t.INI", walked).contains("tried /themes/pic"));
}

void TestThemeReport::jsonAsQtWritesIt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("problems");
    QTest::newRow("no problems") << "plain" << 0;
    // The %1 would be replaced if the report were put together with chained QString::arg calls.
    QTest::newRow("plain") << "plain %1 text" << 2;
    QTest::newRow("quotes and backslashes") << "a \"b\" \\c\\" << 1;
    QString controls;
    // Starts at 0, so the text holds a NUL and must be handled by length, not up to a terminator.
    for (char16_t c = 0; c < 0x20; ++c)
        controls += QChar(c);
    QTest::newRow("control characters") << controls + QChar(0x7f) << 1;
    // The four escaped bytes are one character beyond the 16-bit range, which QString holds as a
    // surrogate pair.
    QTest::newRow("beyond ASCII") << QString::fromUtf8("é € ‚ \xf0\x9f\x96\xbc ĳ") << 2;
    // The x parts D800 from DC00, and DC00 before DBFF is the wrong order, so no two units form a
    // valid pair.
    QTest::newRow("unpaired surrogates")
        << QString(QChar(0xd800)) + 'x' + QChar(0xdc00) + QChar(0xdbff) << 1;
    QTest::newRow("empty") << QString() << 1;
}

// The report written piece by piece is the document Qt writes whole.
void TestThemeReport::jsonAsQtWritesIt()
{
    QFETCH(QString, text);
    QFETCH(int, problems);
    ThemeProblems list;
    for (int i = 0; i < problems; ++i) {
        // With two problems the first is an error with two objects and the second a warning with
        // none, which covers filled and empty arrays as well as the separator between problems.
        list.push_back({i + 1, i % 2 ? Severity::Warning : Severity::Error, "code-" + text,
                        "message " + text, i % 2 ? QStringList{} : QStringList{text, "b"},
                        QStringList{text}});
    }
    QCOMPARE(JsonReport(text, list), QtJson(text, list));
}

QTEST_APPLESS_MAIN(TestThemeReport)
#include "tst_themereport.moc"
