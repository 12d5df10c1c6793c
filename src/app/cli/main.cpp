#include "app/PictureLoader.h"
#include "app/TForm1.h"
#include "app/cli/BatchMode.h"
#include "app/cli/CheckMode.h"
#include "app/cli/CommandLine.h"
#include "app/cli/GeometryDump.h"
#include "app/desktop/ProgramIcon.h"
#include "app/desktop/Version.h"
#include "app/desktop/WindowPlacement.h"
#include "app/lsp/CheckAnalyser.h"
#include "app/lsp/RunLanguageServer.h"
#include "core/outline/MemoryBudget.h"
#include "core/text/FileNameText.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <iostream>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The arguments as the parser's text, each of them coming back to exactly its bytes: a file
// name that is not UTF-8 still names its file.
QStringList ArgumentsOf(int argc, char **argv)
{
#ifdef Q_OS_WIN
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return QCoreApplication::arguments();
#else
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << vl::LosslessFileNameText(argv[i]);
    return arguments;
#endif
}

CommandLineRequest ParseArguments(int argc, char **argv)
{
    // An application object of its own, so that the help names the program; the one that
    // runs comes after, of the kind the request needs.
    const QCoreApplication parsing(argc, argv);
    return ParseCommandLine(ArgumentsOf(argc, argv));
}

int PrintText(const QString &text, std::FILE *stream, int exitCode)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    return exitCode;
}

// Where standard output goes: -1 when the caller closed it.
int standardOutputDescriptor = STDOUT_FILENO;

int RunBatchMode(int argc, char **argv, const CommandLineRequest &request)
{
    // No display is needed: no widget is made.
    QCoreApplication app(argc, argv);
    BatchOptions options;
    options.themePath = vl::FileNameBytes(request.themeFile);
    options.outputPath = vl::FileNameBytes(request.outputPath);
    options.properties = request.properties;
    options.maxMemory = request.maxMemory;
    vl::OutputTarget standardOutput(standardOutputDescriptor, "standard output");
    return RunBatch(
        options, [&standardOutput](std::string_view bytes) { standardOutput.Write(bytes); },
        std::cerr);
}

int RunCheckMode(int argc, char **argv, const CommandLineRequest &request)
{
    // No display is needed: no widget is made.
    QCoreApplication app(argc, argv);
    vl::OutputTarget standardOutput(standardOutputDescriptor, "standard output");
    return RunCheck(
        CheckOptionsFor(request),
        [&standardOutput](std::string_view bytes) { standardOutput.Write(bytes); }, std::cerr);
}

int RunLanguageServerMode(int argc, char **argv, const CommandLineRequest &request)
{
    // No display is needed: no widget is made, and pictures are probed as --check probes them.
    QCoreApplication app(argc, argv);
    vl::lsp::LanguageServerOptions options;
    options.logFile = request.logPath;
    options.memoryBudget =
        request.maxMemory > 0 ? request.maxMemory : vl::MemoryBudget::DefaultLimit();
    vl::lsp::CheckAnalyser analyser(PictureLoader::ProblemOf, options.memoryBudget);
    return vl::lsp::RunLanguageServerOnStandardStreams(analyser, options);
}

bool HasDisplay()
{
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
           qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
}

int RunGeometryDump(int argc, char **argv, const CommandLineRequest &request)
{
    // The window is laid out, never shown: any platform serves.
    if (!HasDisplay())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return DumpGeometry(request.geometry, out, err);
}

int RunWindow(int argc, char **argv, const CommandLineRequest &request)
{
    QApplication app(argc, argv);
    // The window's icon, and that of every box it opens.
    QApplication::setWindowIcon(ProgramIcon());
    TForm1 form;
    if (request.maxMemory > 0)
        form.Workspace().Memory.SetLimit(request.maxMemory);
    if (request.themeDir.isEmpty() && request.themeFile.isEmpty())
        form.FormCreate();
    else if (request.themeDir.isEmpty())
        form.FormCreateForNamedTheme();
    else
        form.SetThemeDir(vl::FileNameBytes(request.themeDir));
    const WindowPlacement placement;
    placement.Restore(form);
    form.show();
    if (!request.themeFile.isEmpty())
        QTimer::singleShot(0, &form, [&form, &request] {
            form.OpenNamedTheme(vl::FileNameBytes(request.themeFile));
        });
    const int exitCode = app.exec();
    placement.Save(form);
    form.FormDestroy();
    return exitCode;
}

} // namespace

int main(int argc, char **argv)
{
    // A standard output closed by the caller must not be taken over by the next file opened,
    // which the outline would then be written into: the descriptor is held on /dev/null, and
    // writes to standard output fail as they would have, "Bad file descriptor".
    if (::fcntl(STDOUT_FILENO, F_GETFD) == -1) {
        standardOutputDescriptor = -1;
        ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    }
    QCoreApplication::setApplicationName(QStringLiteral("vlanalyse"));
    QCoreApplication::setApplicationVersion(QLatin1String(kProgramVersion));
    // Ties the window to its menu entry and icon on desktops that ask.
    QGuiApplication::setDesktopFileName(QLatin1String(kDesktopAppId));
    const CommandLineRequest request = ParseArguments(argc, argv);
    switch (request.mode) {
    case CommandLineRequest::Mode::Help:
    case CommandLineRequest::Mode::Version:
        return PrintText(request.text, stdout, 0);
    case CommandLineRequest::Mode::Error:
        return PrintText(request.text, stderr, kUsageErrorExit);
    case CommandLineRequest::Mode::Batch:
        return RunBatchMode(argc, argv, request);
    case CommandLineRequest::Mode::Check:
        return RunCheckMode(argc, argv, request);
    case CommandLineRequest::Mode::DumpGeometry:
        return RunGeometryDump(argc, argv, request);
    case CommandLineRequest::Mode::LanguageServer:
        return RunLanguageServerMode(argc, argv, request);
    case CommandLineRequest::Mode::Window:
        break;
    }
    return RunWindow(argc, argv, request);
}
