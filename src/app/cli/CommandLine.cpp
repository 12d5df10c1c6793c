/*
 * Turns the argument list into one request: a mode with its values, or a text to print for help,
 * version or a usage error. The tables kOptions, kModes and kExclusions drive it, first to
 * register the options with the parser and then to check what was given. Understand runs the rules
 * as a chain in which each step may return a Failure, and the first one ends the chain.
 */
#include "app/cli/CommandLine.h"

#include "app/cli/CommandLineOptions.h"
#include "app/desktop/Version.h"
#include "core/outline/MemoryBudget.h"

#include <QCommandLineParser>

#include <optional>

using vl::cli::RunMode;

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
        "--max-memory sets how much memory an analysis may take for its outlines, lists and "
        "indexes (by default an eighth of the physical memory, or less where a process limit "
        "leaves less); past it the analysis ends with an error.\n"
        "With --lsp no window opens: the program is a language server for text editors, the "
        "protocol on standard input and output and its log on standard error (or --log); the "
        "README's \"In your editor\" shows how to set an editor up.");

// A usage error: its message, then the help.
struct Failure
{
    QString message;
};

// Makes a parser option from a table row. An empty valueName marks a plain switch; it must not be
// null, since its first character is read.
QCommandLineOption OptionOf(const vl::cli::CommandLineOption &row)
{
    const QString name = QLatin1String(row.name);
    const QString help = QLatin1String(row.help);
    if (*row.valueName == 0)
        return QCommandLineOption(name, help);
    return QCommandLineOption(name, help, QLatin1String(row.valueName),
                              QLatin1String(row.defaultValue));
}

void AddOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(kDescription);
    parser.addHelpOption();
    parser.addVersionOption();
    // Each option the rules below ask about has to be registered here, because the parser knows no
    // others.
    for (const vl::cli::CommandLineOption &row : vl::cli::kOptions)
        parser.addOption(OptionOf(row));
    parser.addPositionalArgument(
        QStringLiteral("THEME.INI"),
        QStringLiteral("Theme file to open, as if it were clicked in the file list (or a folder "
                       "to open in the folder list)."),
        QStringLiteral("[THEME.INI]"));
}

bool IsSet(const QCommandLineParser &parser, const char *option)
{
    return parser.isSet(QLatin1String(option));
}

// The values every mode takes: the theme, the folder, the memory budget.
std::optional<Failure> ReadValues(const QCommandLineParser &parser, CommandLineRequest &request)
{
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        return Failure{QStringLiteral("Only one theme file can be given.")};
    // value(0) gives an empty string when no argument was given, and CheckTheme takes that as no
    // theme.
    request.themeFile = positional.value(0);
    request.themeDir = parser.value(QStringLiteral("theme-dir"));
    request.outputPath = parser.value(QStringLiteral("output"));
    request.properties = IsSet(parser, "properties");
    request.geometry = parser.value(QStringLiteral("dump-geometry"));
    request.logPath = parser.value(QStringLiteral("log"));
    // Without the option maxMemory keeps the request's initial value, so an absent size is never
    // parsed or refused.
    if (IsSet(parser, "max-memory")) {
        const auto size =
            vl::ParseMemorySize(parser.value(QStringLiteral("max-memory")).toStdString());
        if (!size)
            return Failure{QStringLiteral("--max-memory takes a size such as 512M or 4G.")};
        request.maxMemory = *size;
    }
    return std::nullopt;
}

// The mode the options choose, once no two of them exclude each other.
std::optional<Failure> ChooseMode(const QCommandLineParser &parser, RunMode &mode)
{
    // Each rule sets its first option against the others, up to three in all, a null ending a
    // shorter list. With a, b and c, giving a with c is refused, but b with c passes this rule and
    // needs one of its own.
    for (const vl::cli::Exclusion &rule : vl::cli::kExclusions) {
        if (!IsSet(parser, rule.options[0]))
            continue;
        for (int i = 1; i < 3 && rule.options[i]; ++i) {
            if (IsSet(parser, rule.options[i]))
                return Failure{QLatin1String(rule.message)};
        }
    }
    mode = RunMode::Window;
    // The first row whose option is set wins, so the order of kModes decides between two modes
    // that no exclusion keeps apart. Window stays when none is set.
    for (const vl::cli::ModeOption &choice : vl::cli::kModes) {
        if (IsSet(parser, choice.option)) {
            mode = choice.mode;
            break;
        }
    }
    return std::nullopt;
}

// The parser returns the option's default when --format is absent, and CheckTakenBy asks for the
// value in any mode. The default in kOptions must therefore be text or json itself, or command
// lines without --format would be refused. The comparison is exact, so JSON in capitals fails.
std::optional<Failure> ReadFormat(const QCommandLineParser &parser, CommandLineRequest &request)
{
    const QString format = parser.value(QStringLiteral("format"));
    if (format != QStringLiteral("text") && format != QStringLiteral("json"))
        return Failure{QStringLiteral("--format takes text or json, not \"%1\".").arg(format)};
    request.json = format == QStringLiteral("json");
    return std::nullopt;
}

// The value rules of the options that go with one mode only.
std::optional<Failure> ReadOwnValue(const QCommandLineParser &parser, const char *option,
                                    CommandLineRequest &request)
{
    // The place to add a value rule for another option of a single mode; an option without one
    // passes.
    if (QLatin1String(option) == QLatin1String("format"))
        return ReadFormat(parser, request);
    return std::nullopt;
}

// Options that go with one mode only, given without it: all of that mode's are named. Then
// their values, mode by mode.
std::optional<Failure> CheckTakenBy(const QCommandLineParser &parser, RunMode mode,
                                    CommandLineRequest &request)
{
    for (const vl::cli::ModeOption &choice : vl::cli::kModes) {
        QStringList own;
        bool given = false;
        for (const vl::cli::CommandLineOption &row : vl::cli::kOptions) {
            // Compared for equality, not tested as a bit: an option that several modes take
            // belongs to none of them here and is left to CheckTheme.
            if (row.takenBy != vl::cli::ModeBit(choice.mode))
                continue;
            own << QStringLiteral("--") + QLatin1String(row.name);
            given = given || IsSet(parser, row.name);
        }
        // One option given is enough to name them all. If mode m owns a and b, then --a without
        // --m gives "--a and --b need --m."; if it owns only a, "--a needs --m."
        if (given && mode != choice.mode) {
            return Failure{
                own.join(QStringLiteral(" and ")) +
                (own.size() > 1 ? QStringLiteral(" need --") : QStringLiteral(" needs --")) +
                QLatin1String(choice.option) + u'.'};
        }
        // Runs for the modes not chosen as well, on values that may be defaults. A misplaced
        // option has returned above by now, so its missing mode is reported before its bad value.
        for (const vl::cli::CommandLineOption &row : vl::cli::kOptions) {
            if (row.takenBy != vl::cli::ModeBit(choice.mode))
                continue;
            if (std::optional<Failure> failure = ReadOwnValue(parser, row.name, request))
                return failure;
        }
    }
    return std::nullopt;
}

// Checks the chosen mode's row in kModes: whether it needs or refuses a theme file, then whether
// each option given goes with it. A mode without a row there passes unchecked.
std::optional<Failure> CheckTheme(const QCommandLineParser &parser,
                                  const CommandLineRequest &request, RunMode mode)
{
    for (const vl::cli::ModeOption &choice : vl::cli::kModes) {
        if (choice.mode != mode)
            continue;
        const QString option = QLatin1String(choice.option);
        if (choice.needsTheme && request.themeFile.isEmpty())
            return Failure{QStringLiteral("--%1 needs a theme file.").arg(option)};
        if (!choice.takesTheme && !request.themeFile.isEmpty())
            return Failure{QStringLiteral("--%1 takes no theme file.").arg(option)};
        // Options of every mode but this one.
        for (const vl::cli::CommandLineOption &row : vl::cli::kOptions) {
            // Here takenBy is a set of modes. Options of a single other mode were refused in
            // CheckTakenBy already, so this catches those shared by several modes but not by this
            // one. A mode's own option must carry that mode's bit, or the mode would refuse
            // itself.
            if (!(row.takenBy & vl::cli::ModeBit(mode)) && IsSet(parser, row.name))
                return Failure{QStringLiteral("--%1 does not go with --%2.")
                                   .arg(QLatin1String(row.name), option)};
        }
    }
    return std::nullopt;
}

// Maps the tables' mode to the request's. Window leaves the switch and shares the final return,
// which also gives a value outside the enumerators a result.
CommandLineRequest::Mode RequestMode(RunMode mode)
{
    switch (mode) {
    case RunMode::Window:
        break;
    case RunMode::Batch:
        return CommandLineRequest::Mode::Batch;
    case RunMode::Check:
        return CommandLineRequest::Mode::Check;
    case RunMode::DumpGeometry:
        return CommandLineRequest::Mode::DumpGeometry;
    case RunMode::LanguageServer:
        return CommandLineRequest::Mode::LanguageServer;
    }
    return CommandLineRequest::Mode::Window;
}

// The request the options make, or the first rule they break, in the order of the rules.
std::optional<Failure> Understand(const QCommandLineParser &parser, CommandLineRequest &request)
{
    // ChooseMode has to come before the two checks that follow, since both judge the options by
    // the mode it sets.
    RunMode mode = RunMode::Window;
    std::optional<Failure> failure = ReadValues(parser, request);
    if (!failure)
        failure = ChooseMode(parser, mode);
    if (!failure)
        failure = CheckTakenBy(parser, mode, request);
    if (!failure)
        failure = CheckTheme(parser, request, mode);
    // Set even after a failure, when the request may be half filled; ParseCommandLine then drops
    // it and returns an Error request instead.
    request.mode = RequestMode(mode);
    return failure;
}

// Makes a request that only carries a text to print; its other fields keep their initial values.
CommandLineRequest Text(CommandLineRequest::Mode mode, const QString &text)
{
    CommandLineRequest request;
    request.mode = mode;
    request.text = text;
    return request;
}

} // namespace

CommandLineRequest ParseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    AddOptions(parser);
    // parse() only reports an error, where process() would print it and end the program itself.
    // The caller thus decides where the text goes.
    if (!parser.parse(arguments))
        return Text(CommandLineRequest::Mode::Error,
                    parser.errorText() + u'\n' + parser.helpText());
    // Asked before the rules run, so --help with two theme files still shows the help. An unknown
    // option beside it does not get this far: the parser has failed above.
    if (IsSet(parser, "help") || IsSet(parser, "help-all"))
        return Text(CommandLineRequest::Mode::Help, parser.helpText());
    if (IsSet(parser, "version"))
        return Text(CommandLineRequest::Mode::Version,
                    QStringLiteral("vlanalyse %1\n").arg(QLatin1String(kProgramVersion)));
    CommandLineRequest request;
    // The message comes first and the whole help after it, in the same form as for the parser's
    // own errors.
    if (const std::optional<Failure> failure = Understand(parser, request))
        return Text(CommandLineRequest::Mode::Error, failure->message + u'\n' + parser.helpText());
    return request;
}
