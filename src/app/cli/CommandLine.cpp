#include "app/cli/CommandLine.h"

#include "app/desktop/Version.h"
#include "core/outline/MemoryBudget.h"

#include <QCommandLineParser>

namespace {

const QString kDescription =
    QStringLiteral("Vantelle Theme Analyser v ") + QLatin1String(kProgramVersion) +
    QStringLiteral(
        ": reads a theme's .INI description and shows the outline "
        "of its objects with their comments and image files.\n"
        "\n"
        "Without --theme-dir the theme folder is looked up in registry.ini of the Vantelle "
        "configuration folder (see the README).\n"
        "With --batch no window opens: the outline of THEME.INI is printed (or written to "
        "--output), with the image entries when --properties is given.\n"
        "With --check no window opens: THEME.INI is read and analysed as the window does and "
        "every problem found is printed, one a line as FILE:LINE: SEVERITY: MESSAGE [CODE] (or "
        "as JSON with --format json), each at the line a text editor shows. Exit status 0 when "
        "no error is found, 1 when one is, 2 for bad usage or a file that cannot be read.\n"
        "--dump-geometry prints the bounds of every control of the window laid out at the given "
        "client size, without showing it.\n"
        "--max-memory sets how much memory the outlines of an analysis may take (by default an "
        "eighth of the physical memory); past it the analysis ends with an error.");

CommandLineRequest Failure(const QString &message, const QCommandLineParser &parser)
{
    CommandLineRequest request;
    request.mode = CommandLineRequest::Mode::Error;
    request.text = message + u'\n' + parser.helpText();
    return request;
}

} // namespace

// Longer than a screen but flat: the options declared one after another, then one check for
// each rule of how they go together; split up, the rules would lose sight of the options.
CommandLineRequest ParseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(kDescription);
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption themeDirOption(
        QStringLiteral("theme-dir"),
        QStringLiteral("Use DIR as the current theme folder instead of looking it up (with "
                       "--check: look for the pictures there, not in THEME.INI's folder)."),
        QStringLiteral("DIR"));
    const QCommandLineOption batchOption(
        QStringLiteral("batch"), QStringLiteral("Analyse THEME.INI without a window and print "
                                                "its outline."));
    const QCommandLineOption propertiesOption(
        QStringLiteral("properties"),
        QStringLiteral("With --batch: list each object's image files under it as well."));
    const QCommandLineOption outputOption(
        QStringLiteral("output"),
        QStringLiteral("With --batch: write the outline to FILE instead of printing it. A file "
                       "is replaced whole; a device or named pipe is written in place."),
        QStringLiteral("FILE"));
    const QCommandLineOption maxMemoryOption(
        QStringLiteral("max-memory"),
        QStringLiteral("Let the outlines of an analysis take up to SIZE of memory, for example "
                       "512M or 4G (default: an eighth of the physical memory)."),
        QStringLiteral("SIZE"));
    const QCommandLineOption checkOption(
        QStringLiteral("check"),
        QStringLiteral("Check THEME.INI without a window and print the problems found."));
    const QCommandLineOption formatOption(
        QStringLiteral("format"),
        QStringLiteral("With --check: print the problems as text lines (text, the default) or "
                       "as one JSON object (json)."),
        QStringLiteral("text|json"), QStringLiteral("text"));
    const QCommandLineOption geometryOption(
        QStringLiteral("dump-geometry"),
        QStringLiteral("Print the bounds of every control at the client size WIDTHxHEIGHT "
                       "(for example 664x482) and end."),
        QStringLiteral("WIDTHxHEIGHT"));
    parser.addOptions({themeDirOption, batchOption, propertiesOption, outputOption, checkOption,
                       formatOption, maxMemoryOption, geometryOption});
    parser.addPositionalArgument(
        QStringLiteral("THEME.INI"),
        QStringLiteral("Theme file to open, as if it were clicked in the file list (or a folder "
                       "to open in the folder list)."),
        QStringLiteral("[THEME.INI]"));

    if (!parser.parse(arguments))
        return Failure(parser.errorText(), parser);

    CommandLineRequest request;
    if (parser.isSet(helpOption) || parser.isSet(QStringLiteral("help-all"))) {
        request.mode = CommandLineRequest::Mode::Help;
        request.text = parser.helpText();
        return request;
    }
    if (parser.isSet(versionOption)) {
        request.mode = CommandLineRequest::Mode::Version;
        request.text = QStringLiteral("vlanalyse %1\n").arg(QLatin1String(kProgramVersion));
        return request;
    }

    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        return Failure(QStringLiteral("Only one theme file can be given."), parser);
    request.themeFile = positional.value(0);
    request.themeDir = parser.value(themeDirOption);
    request.outputPath = parser.value(outputOption);
    request.properties = parser.isSet(propertiesOption);
    request.geometry = parser.value(geometryOption);
    if (parser.isSet(maxMemoryOption)) {
        const auto size = vl::ParseMemorySize(parser.value(maxMemoryOption).toStdString());
        if (!size)
            return Failure(QStringLiteral("--max-memory takes a size such as 512M or 4G."), parser);
        request.maxMemory = *size;
    }

    const bool batch = parser.isSet(batchOption);
    const bool geometry = parser.isSet(geometryOption);
    const bool check = parser.isSet(checkOption);
    if (batch && geometry)
        return Failure(QStringLiteral("--batch and --dump-geometry exclude each other."), parser);
    if (check && (batch || geometry))
        return Failure(QStringLiteral("--check excludes --batch and --dump-geometry."), parser);
    if (parser.isSet(formatOption) && !check)
        return Failure(QStringLiteral("--format needs --check."), parser);
    const QString format = parser.value(formatOption);
    if (format != QStringLiteral("text") && format != QStringLiteral("json"))
        return Failure(QStringLiteral("--format takes text or json, not \"%1\".").arg(format),
                       parser);
    request.json = format == QStringLiteral("json");
    if (!batch && (request.properties || parser.isSet(outputOption)))
        return Failure(QStringLiteral("--properties and --output need --batch."), parser);
    if (check) {
        if (request.themeFile.isEmpty())
            return Failure(QStringLiteral("--check needs a theme file."), parser);
        request.mode = CommandLineRequest::Mode::Check;
    } else if (batch) {
        if (request.themeFile.isEmpty())
            return Failure(QStringLiteral("--batch needs a theme file."), parser);
        request.mode = CommandLineRequest::Mode::Batch;
    } else if (geometry) {
        request.mode = CommandLineRequest::Mode::DumpGeometry;
    }
    return request;
}
