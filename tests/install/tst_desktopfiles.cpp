/*
 * Checks the desktop integration files in three ways. External validators judge their form, text
 * searches compare them with the program's constants and its help output, and a Qt MIME database
 * loaded from a temporary data folder shows how theme files are recognised. The menu entry and the
 * MIME type are read from the source tree, the metainfo and the man page from the build tree,
 * which therefore has to be built first. The tests do not depend on one another, but the rows of
 * the MIME test share one data folder and a changed environment variable.
 */
#include "app/desktop/Version.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QMimeDatabase>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The files that install the program as a desktop application: the menu entry, the
// metainfo, the man page and the theme file type pass their validators and agree with the
// program.
class TestDesktopFiles : public QObject
{
    Q_OBJECT

private slots:
    void validatorsFindNothing_data();
    void validatorsFindNothing();
    void manPageNamesEveryOption();
    void versionAndIdAgreeEverywhere();
    void licenceIsTheProjectsOwn();
    void themeFilesAreKnownByTheirContent_data();
    void themeFilesAreKnownByTheirContent();
};

namespace {

const QString kAppId = QLatin1String(kDesktopAppId);

QString SourceData(const QString &name)
{
    return QStringLiteral(VL_SOURCE_DIR "/data/") + name;
}

QString BuiltData(const QString &name)
{
    return QStringLiteral(VL_BINARY_DIR "/data/") + name;
}

// Returns an empty path after the warning if the tool is not installed; the caller must check for
// that before running it.
QString Tool(const QString &name)
{
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        qWarning("%s is missing: scripts/install-deps.sh installs it", qPrintable(name));
    return path;
}

} // namespace

void TestDesktopFiles::validatorsFindNothing_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("menu entry") << "desktop-file-validate"
                                << QStringList{SourceData(kAppId + ".desktop")};
    // Offline, and pedantic: even the hints would be printed.
    QTest::newRow("metainfo") << "appstreamcli"
                              << QStringList{"validate", "--no-net", "--pedantic", "--no-color",
                                             BuiltData(kAppId + ".metainfo.xml")};
    // Style level: every remark of mandoc, down to over-long source lines.
    QTest::newRow("man page") << "mandoc"
                              << QStringList{"-T", "lint", "-W", "style", BuiltData("vlanalyse.1")};
}

void TestDesktopFiles::validatorsFindNothing()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, arguments);
    const QString program = Tool(tool);
    QVERIFY(!program.isEmpty());
    const ProgramResult result = RunProgram(program, arguments);
    QVERIFY(result.started);
    // Both streams are judged together, so a remark counts wherever the tool prints it.
    const QByteArray said = result.out + result.err;
    QVERIFY2(result.exitCode == 0, said.constData());
    // appstreamcli reports success in words; any remark is a line "X: ".
    static const QRegularExpression remark(QStringLiteral("^[A-Z]: "),
                                           QRegularExpression::MultilineOption);
    // appstreamcli may print its report as long as no line starts with a mark such as "W: ". The
    // other tools must print nothing at all, even when they exit with 0.
    QVERIFY2(tool == "appstreamcli" ? !QString::fromUtf8(said).contains(remark) : said.isEmpty(),
             said.constData());
}

// Takes the option names from the program's own help, so an option that is added without a word in
// the man page fails here.
void TestDesktopFiles::manPageNamesEveryOption()
{
    const ProgramResult help =
        RunProgram(QStringLiteral(VL_BINARY_DIR "/vlanalyse"), {QStringLiteral("--help")});
    QVERIFY(help.started);
    const QString manPage = QString::fromUtf8(ReadFileBytes(BuiltData("vlanalyse.1")));
    // Matches help lines indented by two spaces, with or without a short form in front, and
    // captures the long name without its dashes. A name "a-b" is then looked for as "\-\-a\-b".
    static const QRegularExpression optionName(QStringLiteral("^  (?:-\\w, )?--([\\w-]+)"),
                                               QRegularExpression::MultilineOption);
    int options = 0;
    for (const QRegularExpressionMatch &match :
         optionName.globalMatch(QString::fromLocal8Bit(help.out))) {
        ++options;
        // man writes each hyphen of an option as "\-".
        const QString written = QStringLiteral("\\-\\-") + match.captured(1).replace("-", "\\-");
        QVERIFY2(manPage.contains(written), qPrintable(written));
    }
    // Fails if the help had no line of the expected layout, since the loop would then have
    // compared nothing.
    QVERIFY(options > 0);
    for (const char *section : {".SH OPTIONS", ".SH EXIT STATUS", ".SH FILES"})
        QVERIFY2(manPage.contains(QLatin1String(section)), section);
}

void TestDesktopFiles::versionAndIdAgreeEverywhere()
{
    const QString version = QString::fromLatin1(kProgramVersion);
    const QString metainfo = QString::fromUtf8(ReadFileBytes(BuiltData(kAppId + ".metainfo.xml")));
    QVERIFY(metainfo.contains("<id>" + kAppId + "</id>"));
    // Starting at ">" leaves the attributes of the launchable tag open.
    QVERIFY(metainfo.contains(">" + kAppId + ".desktop</launchable>"));
    const QString menuEntry = QString::fromUtf8(ReadFileBytes(SourceData(kAppId + ".desktop")));
    // The line breaks on both sides make this a match of the whole line, not of a part of a longer
    // value.
    QVERIFY(menuEntry.contains("\nIcon=" + kAppId + "\n"));
    // %f stands for a single file, which the desktop passes as the argument.
    QVERIFY(menuEntry.contains("\nExec=vlanalyse %f\n"));
    QVERIFY2(metainfo.contains(QStringLiteral("<release version=\"%1\" date=\"").arg(version)),
             qPrintable(metainfo));
    const QString manPage = QString::fromUtf8(ReadFileBytes(BuiltData("vlanalyse.1")));
    QVERIFY(manPage.startsWith(QStringLiteral(".TH VLANALYSE 1 ")));
    // Only the first line, the .TH title line, is searched, so a version named further down does
    // not count.
    QVERIFY(manPage.section(u'\n', 0, 0).contains(QStringLiteral("\"vlanalyse %1\"").arg(version)));
}

void TestDesktopFiles::licenceIsTheProjectsOwn()
{
    const QString metainfo = QString::fromUtf8(ReadFileBytes(BuiltData(kAppId + ".metainfo.xml")));
    QVERIFY(metainfo.contains("<project_license>MIT</project_license>"));
    QVERIFY(ReadFileBytes(QStringLiteral(VL_SOURCE_DIR "/LICENSE")).startsWith("MIT License\n"));
}

void TestDesktopFiles::themeFilesAreKnownByTheirContent_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("theme");
    QTest::newRow("sample theme") << ReadFileBytes(QStringLiteral(
                                         VL_SOURCE_DIR "/examples/CurrentTheme/Sample.INI"))
                                  << true;
    // No section header and Windows line ends: an object line at the very start has to be enough.
    QTest::newRow("first line an object") << QByteArray("OBJID Desktop\r\nPARENTID 0\r\n") << true;
    // OBJIDS begins like the OBJID of a theme but is an ordinary key, so the type must not claim
    // this file.
    QTest::newRow("settings file") << QByteArray("[General]\nOBJIDS=3\nsize=4\n") << false;
}

void TestDesktopFiles::themeFilesAreKnownByTheirContent()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, theme);
    // The type as the desktop installs it, read from a data folder of its own.
    static QTemporaryDir dataHome;
    // Runs once, on the first row, and has to come before the first MIME lookup, because Qt reads
    // its type definitions from the folders in XDG_DATA_DIRS. The temporary folder is put first,
    // and the usual system folders stay in the list so that their types are still found.
    static const bool typeInstalled = [] {
        const QString packages = dataHome.path() + QStringLiteral("/mime/packages/");
        WriteFileBytes(packages + kAppId + ".xml", ReadFileBytes(SourceData("vlanalyse-mime.xml")));
        qputenv("XDG_DATA_DIRS",
                QFile::encodeName(dataHome.path()) + ":/usr/local/share:/usr/share");
        return true;
    }();
    QVERIFY(typeInstalled);
    // The file name is the same for all rows, so only the content can make the difference.
    const QMimeType type =
        QMimeDatabase().mimeTypeForFileNameAndData(QStringLiteral("T.INI"), content);
    // Compares two truth values, so a settings file taken for a theme fails just as a theme that
    // is not recognised.
    QCOMPARE(type.name() == QStringLiteral("application/x-vantelle-theme"), theme);
    // Holds for the settings file too: whichever type is chosen, text editors must still be
    // offered for it.
    QVERIFY(type.inherits(QStringLiteral("text/plain")));
}

// QMimeDatabase belongs to Qt Core, so the test runs without a GUI application or a display.
QTEST_GUILESS_MAIN(TestDesktopFiles)
#include "tst_desktopfiles.moc"
