/*
 * Builds the Debian package once with CPack, unpacks it into a temporary folder and checks what
 * came out. initTestCase sets the package path and the extracted tree that the tests read, so Qt
 * Test has to run it first, and its failure keeps the tests from running. Control fields are read
 * from the package through dpkg-deb, while files are looked up in the extracted tree, so nothing
 * is installed on the system. Further tests compare texts with the sources, hand the package to
 * lintian and run the extracted program beside that of the build tree.
 */
#include "app/desktop/Version.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

// The Debian package made from the install rules: its fields, its files, and the program
// it carries, run from a folder it was extracted into.
class TestDebianPackage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void controlFields_data();
    void controlFields();
    void carriesEveryFile_data();
    void carriesEveryFile();
    void iconSizesAreDrawnToSize();
    void copyrightCarriesTheLicence();
    void manPageCitesCarriedDocumentation();
    void changelogNamesTheRelease();
    void lintianFindsNoErrorOrWarning();
    void extractedProgramRuns_data();
    void extractedProgramRuns();

private:
    // Asks dpkg-deb about package_, so it is of use only after initTestCase has set that path.
    QString Field(const QString &name) const;
    // The path must have no leading slash: QDir::filePath returns an absolute path unchanged, and
    // the test would then look at the running system instead of the extracted tree.
    QString Extracted(const QString &relative) const { return root_.filePath(relative); }

    // Holds the package, the extracted tree and the unpacked changelog; the folder is deleted with
    // the test object.
    QTemporaryDir work_;
    QString package_;
    // Stands for the current directory until initTestCase points it at the extracted tree.
    QDir root_;
};

namespace {

const QString kSample = QStringLiteral(VL_SOURCE_DIR "/examples/CurrentTheme/Sample.INI");
const QString kAppId = QLatin1String(kDesktopAppId);
const QList<int> kIconSizes = {16, 24, 32, 48, 64, 128, 256};

// Finds the tool on PATH and runs it. A missing tool gives a warning, not a failure, because
// QVERIFY returns without a value and cannot stand in a function that returns one. The call then
// goes on with an empty program name, so callers check the result themselves.
ProgramResult RunTool(const QString &name, const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        qWarning("%s is missing: scripts/install-deps.sh installs it", qPrintable(name));
    return RunProgram(program, arguments);
}

} // namespace

void TestDebianPackage::initTestCase()
{
    QVERIFY(work_.isValid());
    // Made as `--target package` makes it, into a folder of the test's own.
    const ProgramResult made =
        RunProgram(QStringLiteral(VL_CPACK_COMMAND),
                   {"--config", VL_BINARY_DIR "/CPackConfig.cmake", "-B", work_.path()});
    QVERIFY2(made.started && made.exitCode == 0, (made.out + made.err).constData());
    // dpkg ends its answer with a line break, which has to go before the text becomes part of a
    // file name. Version 1.2.0 on amd64, for example, gives vlanalyse_1.2.0_amd64.deb.
    const QString architecture =
        QString::fromLatin1(RunTool("dpkg", {"--print-architecture"}).out.trimmed());
    package_ =
        work_.filePath(QStringLiteral("vlanalyse_%1_%2.deb").arg(kProgramVersion, architecture));
    // Also proves the naming scheme, since a package made under another version or architecture
    // would not be found here.
    QVERIFY2(QFileInfo::exists(package_), qPrintable(package_));
    root_.setPath(work_.filePath(QStringLiteral("root")));
    // With -x the files are unpacked without installing the package or running its maintainer
    // scripts, so no root rights are needed.
    const ProgramResult extracted = RunTool("dpkg-deb", {"-x", package_, root_.path()});
    QVERIFY2(extracted.started && extracted.exitCode == 0, extracted.err.constData());
}

QString TestDebianPackage::Field(const QString &name) const
{
    // Asked for a single field, dpkg-deb prints the value without the field name. Trimming removes
    // the final line break but keeps those inside a value of several lines.
    return QString::fromUtf8(RunTool("dpkg-deb", {"--field", package_, name}).out.trimmed());
}

void TestDebianPackage::controlFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected"); // a regular expression for the whole value
    QTest::newRow("name") << "Package"
                          << "vlanalyse";
    // Escaped because the dots of a version would otherwise match any character.
    QTest::newRow("version") << "Version" << QRegularExpression::escape(kProgramVersion);
    QTest::newRow("section") << "Section"
                             << "devel";
    QTest::newRow("maintainer") << "Maintainer"
                                << ".+ <.+@.+>";
    // Needs a first line with this beginning and at least one more line; continuation lines of a
    // control field start with a space.
    QTest::newRow("description") << "Description"
                                 << "outline a Vantelle theme.*\\n .+(\\n .+)*";
    // From the libraries the program links, with their versions.
    QTest::newRow("depends on the toolkit")
        << "Depends"
        << ".*libqt6core6 \\(>= 6[^)]*\\).*libqt6widgets6 \\(>= 6[^)]*\\).*";
}

void TestDebianPackage::controlFields()
{
    QFETCH(QString, field);
    QFETCH(QString, expected);
    const QString value = Field(field);
    // Anchoring makes the pattern cover the whole value, so "vlanalyse" does not accept
    // "vlanalyse-dev". The dot has to match line breaks too, or a pattern could not run across a
    // description of several lines.
    const QRegularExpression whole(QRegularExpression::anchoredPattern(expected),
                                   QRegularExpression::DotMatchesEverythingOption);
    QVERIFY2(whole.match(value).hasMatch(), qPrintable(field + ": " + value));
}

void TestDebianPackage::carriesEveryFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("program") << "usr/bin/vlanalyse";
    QTest::newRow("menu entry") << "usr/share/applications/" + kAppId + ".desktop";
    QTest::newRow("metainfo") << "usr/share/metainfo/" + kAppId + ".metainfo.xml";
    QTest::newRow("scalable icon") << "usr/share/icons/hicolor/scalable/apps/" + kAppId + ".svg";
    QTest::newRow("theme file type") << "usr/share/mime/packages/" + kAppId + ".xml";
    QTest::newRow("man page") << "usr/share/man/man1/vlanalyse.1.gz";
    QTest::newRow("copyright") << "usr/share/doc/vlanalyse/copyright";
    QTest::newRow("changelog") << "usr/share/doc/vlanalyse/changelog.gz";
    QTest::newRow("check documentation") << "usr/share/doc/vlanalyse/checking.md";
}

void TestDebianPackage::carriesEveryFile()
{
    QFETCH(QString, path);
    const QFileInfo file(Extracted(path));
    QVERIFY2(file.isFile() && file.size() > 0, qPrintable(path));
    // The program of the build tree, stripped of its symbols.
    if (path == "usr/bin/vlanalyse") {
        QVERIFY(file.isExecutable());
        // The comparison is strict, so the build tree's program must still have symbols that
        // stripping can remove.
        QVERIFY(file.size() < QFileInfo(QStringLiteral(VL_BINARY_DIR "/vlanalyse")).size());
    }
}

void TestDebianPackage::iconSizesAreDrawnToSize()
{
    for (const int size : kIconSizes) {
        // Both %1 marks are filled by the one argument: size 16 gives the folder 16x16.
        const QString path = Extracted(
            QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/").arg(size) + kAppId + ".png");
        // A missing or unreadable file leaves the image null, which is caught before the sizes are
        // compared.
        const QImage icon(path);
        QVERIFY2(!icon.isNull(), qPrintable(path));
        QCOMPARE(icon.size(), QSize(size, size));
    }
}

void TestDebianPackage::copyrightCarriesTheLicence()
{
    // In the machine-readable format: one paragraph for every file, under the MIT licence,
    // whose text is that of LICENSE.
    const QString copyright =
        QString::fromUtf8(ReadFileBytes(Extracted("usr/share/doc/vlanalyse/copyright")));
    // The format line has to be the very first one, hence startsWith; the fields below may stand
    // further down.
    QVERIFY(copyright.startsWith(
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
    QVERIFY(copyright.contains("\nUpstream-Name: vlanalyse\n"));
    QVERIFY(copyright.contains("\n\nFiles: *\nCopyright: 2026 Vantelle Theme Analyser "
                               "maintainers\nLicense: MIT\n"));
    const QString licence =
        QString::fromUtf8(ReadFileBytes(QStringLiteral(VL_SOURCE_DIR "/LICENSE")));
    QVERIFY(licence.startsWith("MIT License\n"));
    QString text = licence.mid(licence.indexOf("Permission ")).trimmed();
    // Rewrites the text as a field of several lines: a blank line becomes a dot, and following
    // lines are indented by a space. "a\n\nb" turns into "a\n.\nb" and then "a\n .\n b". Blank
    // lines must go first, because once indented they would no longer match "\n\n".
    text.replace("\n\n", "\n.\n").replace("\n", "\n ");
    // The first line gets its space from the literal, as the replacement indents only what follows
    // a line break. Nothing may come after the licence text.
    QVERIFY2(copyright.endsWith("\n\nLicense: MIT\n " + text + "\n"), qPrintable(copyright));
}

void TestDebianPackage::manPageCitesCarriedDocumentation()
{
    const ProgramResult manPage =
        RunTool("gzip", {"-dc", Extracted("usr/share/man/man1/vlanalyse.1.gz")});
    QVERIFY(manPage.started && manPage.exitCode == 0);
    // Every file of the documentation folder that the man page names is in the package.
    static const QRegularExpression cited(QStringLiteral("/usr/share/doc/vlanalyse/[\\w.-]*\\w"));
    // The pattern has to end in a word character, so the full stop of a sentence is left out:
    // "checking.md." is taken as "checking.md".
    QStringList paths;
    for (const QRegularExpressionMatch &match : cited.globalMatch(QString::fromUtf8(manPage.out)))
        paths << match.captured();
    // Without one path that must be found, a pattern that matched nothing would let the loop below
    // pass unnoticed.
    QVERIFY(paths.contains("/usr/share/doc/vlanalyse/checking.md"));
    // The cited paths are absolute; mid(1) drops the slash so that they are looked up inside the
    // extracted tree.
    for (const QString &path : paths)
        QVERIFY2(QFileInfo(Extracted(path.mid(1))).isFile(), qPrintable(path));
}

void TestDebianPackage::changelogNamesTheRelease()
{
    const QString changelog = work_.filePath(QStringLiteral("changelog"));
    const ProgramResult unpacked =
        RunTool("gzip", {"-dc", Extracted("usr/share/doc/vlanalyse/changelog.gz")});
    QVERIFY(unpacked.started && unpacked.exitCode == 0);
    // dpkg-parsechangelog is given a file to read, so the unpacked text is stored in the work
    // folder first.
    WriteFileBytes(changelog, unpacked.out);
    // Reads one field of the newest changelog entry, which is the one the tool reports by default.
    const auto entry = [&changelog](const QString &field) {
        return QString::fromUtf8(
            RunTool("dpkg-parsechangelog", {"-l", changelog, "-S", field}).out.trimmed());
    };
    QCOMPARE(entry("Version"), QString::fromLatin1(kProgramVersion));
    QCOMPARE(entry("Distribution"), QStringLiteral("unstable"));
    QCOMPARE(entry("Maintainer"), Field("Maintainer"));
    // Released on the day the metainfo gives for this version.
    const QDate released =
        QDateTime::fromSecsSinceEpoch(entry("Timestamp").toLongLong(), QTimeZone::utc()).date();
    // The day is counted in UTC: an entry signed at 00:30 +0200 on the 5th falls on the 4th, and
    // the metainfo must say the 4th.
    const QString metainfo = QString::fromUtf8(
        ReadFileBytes(QStringLiteral(VL_BINARY_DIR "/data/") + kAppId + ".metainfo.xml"));
    QVERIFY2(metainfo.contains(QStringLiteral("<release version=\"%1\" date=\"%2\"")
                                   .arg(kProgramVersion, released.toString(Qt::ISODate))),
             qPrintable(released.toString(Qt::ISODate)));
}

void TestDebianPackage::lintianFindsNoErrorOrWarning()
{
    // Looked up here rather than through RunTool, so that a missing lintian fails the test with
    // its own message.
    const QString lintian = QStandardPaths::findExecutable(QStringLiteral("lintian"));
    QVERIFY2(!lintian.isEmpty(), "lintian is missing: scripts/install-deps.sh installs it");
    // Every tag down to the pedantic ones is printed; informational ones may stay, errors and
    // warnings may not. The user's lintian settings play no part.
    const ProgramResult run =
        RunProgram(lintian, {"--no-cfg", "--info", "--display-info", "--pedantic", "--fail-on",
                             "error,warning", package_});
    QVERIFY(run.started);
    // Errors and warnings are gathered first so that a failure shows just those lines. The exit
    // code is checked afterwards and also catches a run that failed without printing such a line.
    QStringList complaints;
    for (const QByteArray &line : run.out.split('\n'))
        if (line.startsWith("E: ") || line.startsWith("W: "))
            complaints << QString::fromUtf8(line);
    QVERIFY2(complaints.isEmpty(), qPrintable(complaints.join(u'\n')));
    QVERIFY2(run.exitCode == 0, (run.out + run.err).constData());
}

// The expected outline is taken from the build tree's program when the rows are made, so a change
// of the output format needs no change here.
void TestDebianPackage::extractedProgramRuns_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("version") << QStringList{"--version"}
                             << QByteArray("vlanalyse ") + kProgramVersion + "\n";
    // The same outline as the program of the build tree prints.
    QTest::newRow("batch") << QStringList{"--batch", "--properties", kSample}
                           << RunProgram(QStringLiteral(VL_BINARY_DIR "/vlanalyse"),
                                         {"--batch", "--properties", kSample})
                                  .out;
}

void TestDebianPackage::extractedProgramRuns()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, expected);
    // Had the build tree's program printed nothing, an extracted program that also printed nothing
    // would count as equal.
    QVERIFY(expected.size() > 10);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A fresh, empty home for each row keeps the user's own settings from changing the output; it
    // is deleted when the function ends.
    const QTemporaryDir home;
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.path());
    const ProgramResult run = RunProgram(Extracted("usr/bin/vlanalyse"), arguments, environment);
    QVERIFY(run.started);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, expected);
}

// Runs without a GUI application, so no display is needed; QImage can load the icons without one.
QTEST_GUILESS_MAIN(TestDebianPackage)
#include "tst_debianpackage.moc"
