#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>

// What the command line asks the program to do.
struct CommandLineRequest
{
    enum class Mode
    {
        Window,         // open the window (optionally on a theme folder and file)
        Batch,          // print the analysis of a theme file, no window
        Check,          // print the problems of a theme file, no window
        DumpGeometry,   // print the controls' bounds at a window size
        LanguageServer, // serve a text editor on the standard streams
        Help,           // print text and end well
        Version,
        Error // print text and end with a usage error
    };

    Mode mode = Mode::Window;
    QString themeDir;
    QString themeFile;
    QString outputPath;
    bool properties = false;
    // The analysis' memory budget in bytes (--max-memory); 0 keeps the default.
    std::size_t maxMemory = 0;
    bool json = false; // --check --format json
    QString geometry;
    QString logPath; // --lsp --log FILE
    QString text;
};

// Exit code of a command line that cannot be understood.
constexpr int kUsageErrorExit = 2;

// arguments includes the program name first.
CommandLineRequest ParseCommandLine(const QStringList &arguments);
