/*
 * Tests the command line at two levels. The parsing tests hand argument lists to ParseCommandLine
 * and compare the fields of the request it returns. The program tests start the built vlanalyse
 * and compare its exit code and the start of what it prints or writes; they are skipped when the
 * program has not been built.
 */
#include "app/cli/CommandLine.h"
#include "app/desktop/Version.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using Mode = CommandLineRequest::Mode;

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void parses_data();
    void parses();
    void maxMemory_data();
    void maxMemory();
    void helpNamesEveryOption();
    void programAnswers_data();
    void programAnswers();
    void namesThatAreNotUtf8Open();
};

void TestCommandLine::parses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("themeDir");
    QTest::addColumn<QString>("themeFile");
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("properties");
    QTest::addColumn<QString>("geometry");

    QTest::newRow("nothing") << QStringList{} << int(Mode::Window) << ""
                             << ""
                             << "" << false << "";
    QTest::newRow("theme dir and file")
        << QStringList{"--theme-dir", "/t/CurrentTheme", "/t/CurrentTheme/Sample.INI"}
        << int(Mode::Window) << "/t/CurrentTheme"
        << "/t/CurrentTheme/Sample.INI"
        << "" << false << "";
    QTest::newRow("theme dir with =") << QStringList{"--theme-dir=/x"} << int(Mode::Window) << "/x"
                                      << ""
                                      << "" << false << "";
    QTest::newRow("batch") << QStringList{"--batch", "a.INI"} << int(Mode::Batch) << ""
                           << "a.INI"
                           << "" << false << "";
    QTest::newRow("batch with everything")
        << QStringList{"--batch", "--properties", "--output", "out.txt", "a.INI"}
        << int(Mode::Batch) << ""
        << "a.INI"
        << "out.txt" << true << "";
    QTest::newRow("dump geometry")
        << QStringList{"--dump-geometry", "800x600"} << int(Mode::DumpGeometry) << ""
        << ""
        << "" << false << "800x600";
    QTest::newRow("help") << QStringList{"--help"} << int(Mode::Help) << ""
                          << ""
                          << "" << false << "";
    QTest::newRow("short help") << QStringList{"-h"} << int(Mode::Help) << ""
                                << ""
                                << "" << false << "";
    QTest::newRow("version") << QStringList{"--version"} << int(Mode::Version) << ""
                             << ""
                             << "" << false << "";

    // Fills the remaining columns with placeholders: parses() returns before comparing them when
    // the mode is Error.
    const auto error = [](const char *name, QStringList arguments) {
        QTest::newRow(name) << arguments << int(Mode::Error) << ""
                            << ""
                            << "" << false << "";
    };
    error("unknown option", {"--frobnicate"});
    error("theme dir without value", {"--theme-dir"});
    error("two theme files", {"a.INI", "b.INI"});
    error("batch without theme file", {"--batch"});
    // --properties and --output are accepted only along with --batch, and --batch excludes
    // --dump-geometry.
    error("properties without batch", {"--properties", "a.INI"});
    error("output without batch", {"--output", "x", "a.INI"});
    error("batch and geometry", {"--batch", "--dump-geometry", "1x1", "a.INI"});
}

void TestCommandLine::parses()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, mode);
    // ParseCommandLine expects the program's name first, as in argv, so the rows leave it out and
    // it is added here.
    arguments.prepend(QStringLiteral("vlanalyse"));
    const CommandLineRequest request = ParseCommandLine(arguments);
    QCOMPARE(int(request.mode), mode);
    // For an error and for help, the text has to include the options, and --theme-dir stands for
    // them. The other fields are not compared.
    if (request.mode == Mode::Error || request.mode == Mode::Help) {
        QVERIFY(request.text.contains(QStringLiteral("--theme-dir")));
        return;
    }
    // QTEST fetches the expected value from the named column itself, which is why these columns
    // have no QFETCH above.
    QTEST(request.themeDir, "themeDir");
    QTEST(request.themeFile, "themeFile");
    QTEST(request.outputPath, "output");
    QTEST(request.properties, "properties");
    QTEST(request.geometry, "geometry");
}

void TestCommandLine::maxMemory_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<qulonglong>("bytes"); // 0: a usage error
    QTest::newRow("batch") << QStringList{"--batch", "--max-memory", "512M", "a.INI"}
                           << qulonglong(512) * 1024 * 1024;
    // The suffixes are binary: 4G is 4 << 30, or 4294967296 bytes. That is one more than 32 bits
    // can hold, so the shift is done on a qulonglong.
    QTest::newRow("window") << QStringList{"--max-memory=4G"} << (qulonglong(4) << 30);
    QTest::newRow("not a size") << QStringList{"--max-memory", "lots"} << qulonglong(0);
    QTest::newRow("no value") << QStringList{"--max-memory"} << qulonglong(0);
}

void TestCommandLine::maxMemory()
{
    QFETCH(QStringList, arguments);
    QFETCH(qulonglong, bytes);
    const CommandLineRequest request = ParseCommandLine(QStringList{"vlanalyse"} + arguments);
    // Both directions are tested: a size that cannot be read must be an error, and a good one must
    // not be.
    QCOMPARE(request.mode == Mode::Error, bytes == 0);
    if (bytes == 0)
        QVERIFY(request.text.contains("--max-memory"));
    else
        QCOMPARE(qulonglong(request.maxMemory), bytes);
}

// The options are listed by hand along with the names of their values, so a new option is tested
// only once it is added here.
void TestCommandLine::helpNamesEveryOption()
{
    const QString help = ParseCommandLine({"vlanalyse", "--help"}).text;
    for (const char *option :
         {"--theme-dir <DIR>", "--batch", "--properties", "--output <FILE>",
          "--dump-geometry <WIDTHxHEIGHT>", "--max-memory <SIZE>", "--version", "THEME.INI"})
        QVERIFY2(help.contains(QLatin1String(option)), option);
}

void TestCommandLine::programAnswers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("printed"); // the start of standard output
    const QString sample = QStringLiteral(VL_SOURCE_DIR "/examples/CurrentTheme/Sample.INI");
    QTest::newRow("help") << QStringList{"--help"} << 0 << "Usage: ";
    QTest::newRow("version") << QStringList{"--version"} << 0
                             << QString("vlanalyse %1\n").arg(kProgramVersion);
    QTest::newRow("unknown option") << QStringList{"--frobnicate"} << kUsageErrorExit << "";
    // Outline lines end in CR LF and show their depth by leading blanks, one for Desktop under
    // Theme. With --properties, in the next row, an image entry is indented by one more than its
    // object.
    QTest::newRow("batch outline")
        << QStringList{"--batch", sample} << 0 << "Theme\r\n Desktop (The whole screen";
    QTest::newRow("batch with image entries")
        << QStringList{"--batch", "--properties", sample} << 0
        << "Theme\r\n Desktop (The whole screen behind the windows)\r\n  IMAGEFILE desktop.bmp";
    // The panel's last two numbers are the requested width and height, 664 and 482.
    QTest::newRow("geometry without display")
        << QStringList{"--dump-geometry", "664x482"} << 0 << "LayoutPanel1 0 0 664 482";
}

void TestCommandLine::programAnswers()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, printed);
    const QString program = QStringLiteral(VL_BINARY_DIR "/vlanalyse");
    if (!QFileInfo::exists(program))
        QSKIP("the program is not built");
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Takes away the display and any chosen Qt platform, so these commands must answer on a
    // machine without a screen, whatever the environment of the test run.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    // Never the real user's files.
    const QTemporaryDir home;
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.path());
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Waits up to 60 seconds; the exit code and the complete output are there only once the
    // process has ended.
    QVERIFY(process.waitForFinished(60000));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    const QByteArray output = process.readAllStandardOutput();
    QVERIFY2(output.startsWith(printed.toUtf8()), output.left(200).constData());
    // A failing call must also say why on standard error.
    if (exitCode != 0)
        QVERIFY(!process.readAllStandardError().isEmpty());
}

void TestCommandLine::namesThatAreNotUtf8Open()
{
    const QString program = QStringLiteral(VL_BINARY_DIR "/vlanalyse");
    if (!QFileInfo::exists(program))
        QSKIP("the program is not built");
    // Names made on Windows: "é" as the single byte E9, which is not UTF-8.
    QTemporaryDir dir;
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    WriteFileBytes(
        folder + "/th\xe9me.INI",
        ReadFileBytes(QStringLiteral(VL_SOURCE_DIR "/examples/CurrentTheme/Sample.INI")));
    // The script's "$0" is the program, passed after it as an argument. printf turns the octal
    // \351 into the single byte E9 (3 * 64 + 5 * 8 + 1 = 233), and the doubled backslash is for
    // the C++ literal. The relative names are found because the working directory is the temporary
    // folder.
    QProcess process;
    process.setWorkingDirectory(dir.path());
    // A shell hands the program the bytes themselves; QProcess would hand it UTF-8.
    process.start("/bin/sh", {"-c",
                              "exec \"$0\" --batch --output \"$(printf 'out\\351.txt')\" "
                              "\"$(printf 'th\\351me.INI')\"",
                              program});
    QVERIFY(process.waitForFinished(60000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    // Reading the result by its raw bytes shows that the output name was kept as given too, not
    // only the theme's.
    QVERIFY(ReadFileBytes(folder + "/out\xe9.txt").startsWith("Theme\r\n Desktop (The whole"));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
