/*
 * Runs the theme check inside the test process and compares its exit status, its report and its
 * error text with what is expected. Most tests go through one helper that turns a path and a
 * format into options, calls RunCheck and keeps what it wrote; those that need a picture folder,
 * another shown name or parsed arguments build the options themselves. Themes come from the check
 * fixtures or are written into temporary folders. Where a slot has a partner ending in _data, Qt
 * Test runs that first and then the slot once per row. Several tests share picture-case.INI, so a
 * change to it reaches all of them.
 */
#include "app/cli/BatchMode.h"
#include "app/cli/CheckMode.h"
#include "app/cli/CommandLine.h"
#include "core/outline/MemoryBudget.h"
#include "core/text/FileNameText.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// What one run left behind. The status starts at -1, which none of the tests expects, so a value
// that was never set cannot pass as a result.
struct Report
{
    int status = -1;
    QByteArray out;
    std::string err;
};

// Passes one path in two roles: the bytes by which the file is opened and the text shown in the
// report. toStdString() gives UTF-8, so a file name in another encoding cannot go through here;
// namesInWindows1252 takes its options from the command line instead.
Report Check(const QString &path, bool json, std::size_t maxMemory = 0)
{
    CheckOptions options;
    options.themePath = path.toStdString();
    options.shownPath = path;
    options.json = json;
    options.maxMemory = maxMemory;
    std::ostringstream out, err;
    Report report;
    report.status = RunCheck(options, out, err);
    report.out = QByteArray::fromStdString(out.str());
    report.err = err.str();
    return report;
}

// The name is relative to the check folder and may climb out of it, as the sample theme's row
// does. An empty name gives the folder itself, which picturesInTheGivenFolder uses as the picture
// folder.
QString Fixture(const QString &name)
{
    return fixturePath("check/" + name);
}

} // namespace

class TestCheckMode : public QObject
{
    Q_OBJECT

private slots:
    void everyCodeAtItsLine_data();
    void everyCodeAtItsLine();
    void namesShownAsWritten_data();
    void namesShownAsWritten();
    void textFormat();
    void jsonNamesObjectsAndPaths();
    void unreadableFileAndHostileTheme();
    void picturesInTheGivenFolder();
    void listsCountAgainstTheBudget_data();
    void listsCountAgainstTheBudget();
    void namesInWindows1252();
    void commandLine_data();
    void commandLine();
};

void TestCheckMode::everyCodeAtItsLine_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("found"); // "LINE code", in report order
    // The exit status follows the severities: an error among the problems gives 1, while warnings
    // and notes alone leave it at 0. So parent-cycle, with one error, expects 1, and picture-case,
    // with three notes, expects 0.
    QTest::addColumn<int>("status");
    QTest::newRow("clean") << "clean.INI" << QStringList{} << 0;
    QTest::newRow("sample theme") << "../../../examples/CurrentTheme/Sample.INI" << QStringList{}
                                  << 0;
    QTest::newRow("missing-parent") << "missing-parent.INI" << QStringList{"6 missing-parent"} << 1;
    QTest::newRow("parent-cycle") << "parent-cycle.INI" << QStringList{"6 parent-cycle"} << 1;
    QTest::newRow("unplaced-object")
        << "unplaced-object.INI" << QStringList{"10 unplaced-object"} << 1;
    QTest::newRow("duplicate-name") << "duplicate-name.INI" << QStringList{"2 duplicate-name"} << 0;
    QTest::newRow("name-prefix") << "name-prefix.INI" << QStringList{"10 name-prefix"} << 0;
    QTest::newRow("missing-picture")
        << "missing-picture.INI" << QStringList{"5 missing-picture"} << 1;
    QTest::newRow("picture-case") << "picture-case.INI"
                                  << QStringList{"4 picture-case", "5 picture-case",
                                                 "5 unpreviewed-picture"}
                                  << 0;
    QTest::newRow("bad-picture") << "bad-picture.INI" << QStringList{"4 bad-picture"} << 1;
    // A left-out object's image lines hang nowhere: one is checked only when a hung entry
    // shows its text.
    QTest::newRow("pictures of a left-out object")
        << "picture-of-left-out-object.INI"
        << QStringList{"4 missing-picture", "7 missing-parent", "9 missing-picture"} << 1;
    QTest::newRow("unbalanced-comments")
        << "unbalanced-comments.INI"
        << QStringList{"4 unbalanced-comments", "8 duplicate-name", "12 unbalanced-comments"} << 0;
    QTest::newRow("lf-line-ends") << "lf-line-ends.INI"
                                  << QStringList{"1 lf-line-ends", "1 objid-at-end"} << 1;
    QTest::newRow("end-of-text") << "end-of-text.INI" << QStringList{"5 end-of-text"} << 1;
    // Same code and same line as the row above, but status 0: the severity depends on what follows
    // the mark, not on the code alone.
    QTest::newRow("end-of-text before blanks only")
        << "end-of-text-blanks.INI" << QStringList{"5 end-of-text"} << 0;
    QTest::newRow("keyword-case") << "keyword-case.INI" << QStringList{"6 keyword-case"} << 0;
    // keyword-case alone gives 0 in the row above, so the 1 here comes from objid-at-end.
    QTest::newRow("objid-at-end") << "objid-at-end.INI"
                                  << QStringList{"6 objid-at-end", "7 keyword-case"} << 1;
    QTest::newRow("unclosed-object")
        << "unclosed-object.INI" << QStringList{"6 unclosed-object"} << 1;
    // The expected numbers hold only if CR LF counts as one line end and a lone CR or LF as one
    // too. Fixtures like this depend on their exact bytes: an editor or a checkout that converts
    // line ends would shift the numbers or remove the problem.
    QTest::newRow("CR, LF and CR LF each end a line")
        << "mixed-line-ends.INI"
        << QStringList{"7 missing-parent", "9 lf-line-ends", "11 keyword-case"} << 1;
}

void TestCheckMode::everyCodeAtItsLine()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, found);
    QFETCH(int, status);
    const Report report = Check(Fixture(fixture), true);
    // Problems in the theme belong in the report. The error stream stays empty even in the rows
    // whose status is 1.
    QCOMPARE(report.err, std::string());
    QCOMPARE(report.status, status);
    QJsonParseError error;
    const QJsonObject json = QJsonDocument::fromJson(report.out, &error).object();
    // Text that does not parse gives an empty object and so an empty problem list, which would let
    // the rows that expect no problems pass.
    QCOMPARE(error.error, QJsonParseError::NoError);
    QStringList actual;
    for (const QJsonValue problem : json["problems"].toArray()) {
        // Builds the form the rows use, such as "6 missing-parent". Comparing the whole list
        // afterwards also catches an extra problem or a changed order.
        actual << QString::number(problem["line"].toInt()) + " " + problem["code"].toString();
        QVERIFY(!problem["message"].toString().isEmpty());
    }
    QCOMPARE(actual, found);
}

// The names hold what QString::arg() takes for place markers. If the values were filled in by
// chained calls, "A%2B" put in for %1 would have its own %2 replaced by the next value, and with 2
// as that value the name would read "A2B".
void TestCheckMode::namesShownAsWritten_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("message");
    QTest::newRow("duplicate-name")
        << "percent-duplicate.INI"
        << "the object name \"A%2B\" is defined 2 times (lines 2, 6): the outline shows it on 2 "
           "nodes";
    QTest::newRow("name-prefix")
        << "percent-prefix.INI"
        << "\"Z%3\" is looked up as \"OBJID Z%3\", which line 2 (the identifier line of "
           "\"Z%3Q\") holds before Z%3's own identifier line: Z%3 shows the comments";
}

// A name holding "%2" or "%3" is shown as it is written, never with a later value in its place.
void TestCheckMode::namesShownAsWritten()
{
    QFETCH(QString, fixture);
    QFETCH(QString, message);
    const Report report = Check(Fixture(fixture), true);
    const QJsonArray problems = QJsonDocument::fromJson(report.out).object()["problems"].toArray();
    // The fixtures have exactly one problem, so the first entry is the one whose message is
    // compared. Only the start of the message is fixed.
    QCOMPARE(problems.size(), 1);
    QVERIFY2(problems[0]["message"].toString().startsWith(message),
             qPrintable(problems[0]["message"].toString()));
    // So is the file's name at the head of each line of the text report.
    CheckOptions options;
    // The file is opened by its real path while the report shows an invented one, so the markers
    // in the shown name can be tested without a file of that name.
    options.themePath = Fixture(fixture).toStdString();
    options.shownPath = "theme %1 %2.INI";
    std::ostringstream out, err;
    RunCheck(options, out, err);
    QVERIFY2(out.str().starts_with("theme %1 %2.INI:2: warning: ") ||
                 out.str().starts_with("theme %1 %2.INI:9: warning: "),
             out.str().c_str());
}

// Fixes the whole text layout: path, line, severity, message and the code in brackets, then a line
// of totals. The counts choose their own singular or plural, as in "1 error, 0 warnings". A theme
// without problems gets a single line and no totals.
void TestCheckMode::textFormat()
{
    const QString path = Fixture("missing-parent.INI");
    const Report report = Check(path, false);
    QCOMPARE(report.status, 1);
    QCOMPARE(QString::fromUtf8(report.out),
             path +
                 ":6: error: \"Hand\" names the parent \"Watch\", which is no object's "
                 "identifier: it is not in the outline, nor is the 1 object under it: "
                 "\"Tip\" [missing-parent]\n" +
                 path + ": 1 error, 0 warnings, 0 notes\n");
    QCOMPARE(QString::fromUtf8(Check(Fixture("clean.INI"), false).out),
             Fixture("clean.INI") + ": no problems found\n");
}

void TestCheckMode::jsonNamesObjectsAndPaths()
{
    const QString path = Fixture("parent-cycle.INI");
    const QJsonObject cycle = QJsonDocument::fromJson(Check(path, true).out).object();
    QCOMPARE(cycle["file"].toString(), path);
    // The parentheses keep the commas inside the braces from being read by the preprocessor as
    // further arguments of QCOMPARE.
    QCOMPARE(cycle["counts"].toObject(), (QJsonObject{{"error", 1}, {"warning", 0}, {"note", 0}}));
    const QJsonObject problem = cycle["problems"].toArray().first().toObject();
    QCOMPARE(problem["severity"].toString(), QString("error"));
    // Arrays compare in order, so the objects of the cycle must be named in this sequence.
    QCOMPARE(problem["objects"].toArray(), (QJsonArray{"Day", "Night", "Moon"}));

    const QJsonObject pictures =
        QJsonDocument::fromJson(Check(Fixture("picture-case.INI"), true).out).object();
    const QJsonObject found = pictures["problems"].toArray().first().toObject();
    // The report gives absolute paths, so the expected path is made absolute as well.
    QCOMPARE(found["paths"].toArray(),
             QJsonArray{QFileInfo(Fixture("parts/hour.bmp")).absoluteFilePath()});
    QCOMPARE(found["severity"].toString(), QString("note"));
}

void TestCheckMode::unreadableFileAndHostileTheme()
{
    const Report missing = Check(Fixture("no-such-theme.INI"), false);
    // A theme that cannot be opened gives status 2, apart from the 1 for a theme with errors, and
    // leaves the report empty.
    QCOMPARE(missing.status, 2);
    QVERIFY(missing.out.isEmpty());
    QVERIFY(QString::fromStdString(missing.err).startsWith("Cannot open file "));

    // Twenty top-level objects named X and one more X under X would need millions of nodes.
    QTemporaryDir dir;
    QByteArray theme;
    // Objects 0 to 19 get PARENTID 0. The last, i = 20, gets PARENTID X, which is its own name as
    // well as that of the other twenty.
    for (int i = 0; i < 21; ++i)
        theme +=
            QByteArray("OBJECT\r\nOBJID X\r\nPARENTID ") + (i < 20 ? "0" : "X") + "\r\n!OBJECT\r\n";
    WriteFileBytes(dir.filePath("hostile.INI"), theme);
    // 64 << 20 is 67108864 bytes, which the message shows as 64 MB. When the budget runs out the
    // status is 1 and no part of a report is written.
    const Report hostile = Check(dir.filePath("hostile.INI"), false, 64 << 20);
    QCOMPARE(hostile.status, 1);
    QVERIFY(hostile.out.isEmpty());
    QVERIFY2(QString::fromStdString(hostile.err)
                 .startsWith("The outline needs more than its memory budget of 64 MB"),
             hostile.err.c_str());
}

void TestCheckMode::picturesInTheGivenFolder()
{
    QTemporaryDir dir;
    const QString theme = dir.filePath("moved.INI");
    // Only the theme is copied, not its pictures, so the first run below finds none beside it and
    // the second can succeed only through the picture folder.
    QVERIFY(QFile::copy(Fixture("picture-case.INI"), theme));
    CheckOptions options;
    options.themePath = theme.toStdString();
    options.shownPath = theme;
    options.json = true;
    std::ostringstream out, err;
    QCOMPARE(RunCheck(options, out, err), 1); // beside the theme file: not there
    options.pictureFolder = QFileInfo(Fixture("")).absoluteFilePath().toStdString();
    // A fresh stream, since the first one already holds a JSON document and two in a row would not
    // parse.
    std::ostringstream found;
    QCOMPARE(RunCheck(options, found, err), 0);
    const QJsonObject json =
        QJsonDocument::fromJson(QByteArray::fromStdString(found.str())).object();
    QCOMPARE(json["counts"].toObject()["note"].toInt(), 3);
}

// The four rows cross two ways to leave objects out with the two report formats, as the lists have
// to be counted in each of them.
void TestCheckMode::listsCountAgainstTheBudget_data()
{
    QTest::addColumn<bool>("cycle"); // else every object under one whose parent is missing
    QTest::addColumn<bool>("json");
    QTest::newRow("objects of a cycle, text") << true << false;
    QTest::newRow("objects of a cycle, json") << true << true;
    QTest::newRow("objects under a missing parent, text") << false << false;
    QTest::newRow("objects under a missing parent, json") << false << true;
}

// Objects left out of the outline take no room in it, but the report names each of them: its
// lists pass a budget that the analysis keeps to, and it ends with the budget's error.
void TestCheckMode::listsCountAgainstTheBudget()
{
    QFETCH(bool, cycle);
    QFETCH(bool, json);
    constexpr int kObjects = 20000;
    // Names are 120 bytes long: eight digits, then 112 times "n", so object 7 is "00000007nnn...".
    // Over 20000 objects that is 2.4 million bytes for one list of names, while the padded number
    // keeps each name distinct.
    const auto name = [](int i) {
        return QByteArray::number(i).rightJustified(8, '0') + QByteArray(112, 'n');
    };
    QByteArray theme;
    for (int i = 0; i < kObjects; ++i) {
        // In a cycle, object i names i + 1 as its parent and the last one, 19999, wraps round to
        // 0. Otherwise object 0 names "none", which no object has as its name, and the rest name
        // object 0, so all of them are left out with it.
        const QByteArray parent = cycle ? name((i + 1) % kObjects) : i == 0 ? "none" : name(0);
        theme += "OBJECT\r\nOBJID " + name(i) + "\r\nPARENTID " + parent + "\r\n!OBJECT\r\n";
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("left-out.INI");
    WriteFileBytes(path, theme);
    constexpr std::size_t kBudget = 6 << 20;

    // The control run: an outline of the same file within the same budget must succeed. Without
    // it, a budget too small for the analysis itself would give the same error and the test would
    // pass for the wrong reason.
    BatchOptions batch;
    batch.themePath = path.toStdString();
    batch.properties = true;
    batch.maxMemory = kBudget;
    std::ostringstream outline, batchErr;
    QCOMPARE(RunBatch(batch, outline, batchErr), 0);

    const Report report = Check(path, json, kBudget);
    // Status 1 would also be the result of a finished report, since a cycle and a missing parent
    // are errors. The empty report and the exact error text are what show that the budget ended
    // the run.
    QCOMPARE(report.status, 1);
    QVERIFY(report.out.isEmpty());
    QCOMPARE(report.err, vl::MemoryBudget::ExhaustedText(kBudget) + '\n');
    // With 256 MB the same theme leaves no error text, so nothing but the budget stopped the run
    // above.
    QCOMPARE(Check(path, json, 256 << 20).err, std::string());
}

void TestCheckMode::namesInWindows1252()
{
    // "\xe9" alone is not UTF-8: the theme and the picture folder are found by their bytes.
    QTemporaryDir dir;
    // A hex escape in a literal takes in all hex digits that follow, so the letter after \xe9 must
    // not be one of a to f; the "m" ends it here.
    const std::string folder = vl::FileNameBytes(dir.path()) + "/Th\xe9mes";
    const std::string blanks = folder + "/Caf\xe9.INI";
    const std::string pictures = folder + "/Pictures.INI";
    // The folders are made by system calls on the bytes, because a path given as a QString would
    // be encoded again and could get another name.
    QCOMPARE(::mkdir(folder.c_str(), 0700), 0);
    QCOMPARE(::mkdir((folder + "/parts").c_str(), 0700), 0);
    WriteFileBytes(blanks, ReadFileBytes(Fixture("end-of-text-blanks.INI")));
    WriteFileBytes(pictures, ReadFileBytes(Fixture("picture-case.INI")));
    for (const char *picture : {"clock.bmp", "broken.bmp", "parts/hour.bmp"})
        WriteFileBytes(folder + "/" + picture, ReadFileBytes(Fixture(picture)));

    // Only blanks follow the end-of-text mark: a note, not an error.
    const CheckOptions read = CheckOptionsFor(ParseCommandLine(
        {"vlanalyse", "--check", "--format", "json", vl::LosslessFileNameText(blanks)}));
    std::ostringstream out, err;
    QCOMPARE(RunCheck(read, out, err), 0);
    const QJsonArray problems = QJsonDocument::fromJson(QByteArray::fromStdString(out.str()))
                                    .object()["problems"]
                                    .toArray();
    QCOMPARE(problems.size(), 1);
    QCOMPARE(problems.first()["code"].toString(), QString("end-of-text"));
    QCOMPARE(problems.first()["severity"].toString(), QString("note"));

    // The pictures are looked for in the folder --theme-dir names.
    QTemporaryDir elsewhere;
    // This folder holds the theme but no pictures, so a status of 0 shows that they came from the
    // folder given by --theme-dir.
    const QString moved = elsewhere.filePath("moved.INI");
    QVERIFY(QFile::copy(Fixture("picture-case.INI"), moved));
    const CheckOptions found =
        CheckOptionsFor(ParseCommandLine({"vlanalyse", "--check", "--format", "json", "--theme-dir",
                                          vl::LosslessFileNameText(folder), moved}));
    // The folder's name travels through a QString argument and must come back byte for byte, or
    // the pictures would not be found.
    QCOMPARE(found.pictureFolder, folder);
    std::ostringstream report;
    QCOMPARE(RunCheck(found, report, err), 0);
    const QJsonObject json =
        QJsonDocument::fromJson(QByteArray::fromStdString(report.str())).object();
    QCOMPARE(json["counts"].toObject()["note"].toInt(), 3);
    // The paths read the folder's name as Windows-1252 where it is not UTF-8.
    QCOMPARE(json["problems"].toArray().first()["paths"].toArray(),
             QJsonArray{vl::ReadableFileName(folder) + "/parts/hour.bmp"});

    // The temporary folder cannot remove a name that is not text.
    for (const std::string &file : {blanks, pictures, folder + "/clock.bmp", folder + "/broken.bmp",
                                    folder + "/parts/hour.bmp"})
        QCOMPARE(::unlink(file.c_str()), 0);
    // rmdir() removes only empty folders, so the files go first, then parts, then the folder
    // around it.
    QCOMPARE(::rmdir((folder + "/parts").c_str()), 0);
    QCOMPARE(::rmdir(folder.c_str()), 0);
}

void TestCheckMode::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("json");
    // The modes are kept as int, a type that Qt Test can store in a column and print when a
    // comparison fails.
    const int check = int(CommandLineRequest::Mode::Check);
    const int error = int(CommandLineRequest::Mode::Error);
    QTest::newRow("text by default") << QStringList{"--check", "a.INI"} << check << false;
    QTest::newRow("json") << QStringList{"--check", "--format", "json", "a.INI"} << check << true;
    QTest::newRow("text asked for")
        << QStringList{"--check", "--format=text", "a.INI"} << check << false;
    QTest::newRow("unknown format")
        << QStringList{"--check", "--format", "xml", "a.INI"} << error << false;
    QTest::newRow("no theme file") << QStringList{"--check"} << error << false;
    QTest::newRow("format without check")
        << QStringList{"--format", "json", "a.INI"} << error << false;
    QTest::newRow("check with batch")
        << QStringList{"--check", "--batch", "a.INI"} << error << false;
}

void TestCheckMode::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, mode);
    QFETCH(bool, json);
    const CommandLineRequest request = ParseCommandLine(QStringList{"vlanalyse"} + arguments);
    QCOMPARE(int(request.mode), mode);
    // The format and the theme file are compared only for a check; in the error rows the json
    // column is a filler.
    if (request.mode == CommandLineRequest::Mode::Check) {
        QCOMPARE(request.json, json);
        QCOMPARE(request.themeFile, QString("a.INI"));
    }
}

// Needs no display: a QCoreApplication is enough for the check. The include after it brings in the
// moc output, needed here because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCheckMode)
#include "tst_checkmode.moc"
