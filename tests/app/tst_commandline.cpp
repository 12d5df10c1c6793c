#include "CommandLine.h"

#include <QtTest>

using Mode = CommandLineRequest::Mode;

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void parses_data();
    void parses();
    void helpNamesEveryOption();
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

    const auto error = [](const char *name, QStringList arguments) {
        QTest::newRow(name) << arguments << int(Mode::Error) << ""
                            << ""
                            << "" << false << "";
    };
    error("unknown option", {"--frobnicate"});
    error("theme dir without value", {"--theme-dir"});
    error("two theme files", {"a.INI", "b.INI"});
    error("batch without theme file", {"--batch"});
    error("properties without batch", {"--properties", "a.INI"});
    error("output without batch", {"--output", "x", "a.INI"});
    error("batch and geometry", {"--batch", "--dump-geometry", "1x1", "a.INI"});
}

void TestCommandLine::parses()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, mode);
    arguments.prepend(QStringLiteral("vlanalyse"));
    const CommandLineRequest request = ParseCommandLine(arguments);
    QCOMPARE(int(request.mode), mode);
    if (request.mode == Mode::Error || request.mode == Mode::Help) {
        QVERIFY(request.text.contains(QStringLiteral("--theme-dir")));
        return;
    }
    QTEST(request.themeDir, "themeDir");
    QTEST(request.themeFile, "themeFile");
    QTEST(request.outputPath, "output");
    QTEST(request.properties, "properties");
    QTEST(request.geometry, "geometry");
}

void TestCommandLine::helpNamesEveryOption()
{
    const QString help = ParseCommandLine({"vlanalyse", "--help"}).text;
    for (const char *option : {"--theme-dir <DIR>", "--batch", "--properties", "--output <FILE>",
                               "--dump-geometry <WIDTHxHEIGHT>", "--version", "THEME.INI"})
        QVERIFY2(help.contains(QLatin1String(option)), option);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
