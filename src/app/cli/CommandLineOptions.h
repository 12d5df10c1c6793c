#pragma once

// The command line's options as data: the parser, --help, the rules of which options go
// together and the man page's option list are all made from these tables. No Qt here: the
// build reads the rows of kOptions too (one row a line), to lay out the man page.

namespace vl::cli {

// What a command line asks the program to be.
enum class RunMode
{
    Window,
    Batch,
    Check,
    DumpGeometry,
    LanguageServer
};

constexpr unsigned ModeBit(RunMode mode)
{
    return 1u << static_cast<unsigned>(mode);
}
constexpr unsigned kEveryMode = ModeBit(RunMode::Window) | ModeBit(RunMode::Batch) |
                                ModeBit(RunMode::Check) | ModeBit(RunMode::DumpGeometry) |
                                ModeBit(RunMode::LanguageServer);
// The language server reads its themes from the editor: no theme file, no theme folder.
constexpr unsigned kThemeModes = kEveryMode & ~ModeBit(RunMode::LanguageServer);

struct CommandLineOption
{
    const char *name;
    const char *valueName;    // "" for a switch
    const char *defaultValue; // "" for none
    unsigned takenBy;         // the modes it goes with; given in another, it is a usage error
    const char *help;         // as --help prints it
};

// In the order --help lists them.
// clang-format off
inline constexpr CommandLineOption kOptions[] = {
    {"theme-dir", "DIR", "", kThemeModes, "Use DIR as the current theme folder instead of looking it up (with --check: look for the pictures there, not in THEME.INI's folder)."},
    {"batch", "", "", kEveryMode, "Analyse THEME.INI without a window and print its outline."},
    {"properties", "", "", ModeBit(RunMode::Batch), "With --batch: list each object's image files under it as well."},
    {"output", "FILE", "", ModeBit(RunMode::Batch), "With --batch: write the outline to FILE instead of printing it. A file is replaced whole; a device or named pipe is written in place."},
    {"check", "", "", kEveryMode, "Check THEME.INI without a window and print the problems found."},
    {"format", "text|json", "text", ModeBit(RunMode::Check), "With --check: print the problems as text lines (text, the default) or as one JSON object (json)."},
    {"max-memory", "SIZE", "", kEveryMode, "Let an analysis take up to SIZE of memory for its outlines, lists and indexes, for example 512M or 4G (default: an eighth of the physical memory, or less where a process limit leaves less). With --lsp: also the largest message and, half of it, the largest document checked."},
    {"lsp", "", "", kEveryMode, "Open no window: serve the language server protocol on standard input and output, so that a text editor shows the problems of --check as the theme is typed, its outline as symbols, and jumps between objects and their parents."},
    {"log", "FILE", "", ModeBit(RunMode::LanguageServer), "With --lsp: append the server's log to FILE instead of writing it to standard error."},
    {"dump-geometry", "WIDTHxHEIGHT", "", kEveryMode, "Print the bounds of every control at the client size WIDTHxHEIGHT (for example 664x482) and end."},
};
// clang-format on

struct ModeOption
{
    RunMode mode;
    const char *option;
    bool needsTheme;
    bool takesTheme;
};

// The options that choose a mode, in the order their rules are checked and they win.
inline constexpr ModeOption kModes[] = {
    {RunMode::Check, "check", true, true},
    {RunMode::Batch, "batch", true, true},
    {RunMode::DumpGeometry, "dump-geometry", false, true},
    {RunMode::LanguageServer, "lsp", false, false},
};

struct Exclusion
{
    const char *options[3]; // the first excludes the others; unused places are null
    const char *message;
};

// Modes that exclude each other, in the order they are reported.
inline constexpr Exclusion kExclusions[] = {
    {{"batch", "dump-geometry", nullptr}, "--batch and --dump-geometry exclude each other."},
    {{"check", "batch", "dump-geometry"}, "--check excludes --batch and --dump-geometry."},
    {{"lsp", "check", "batch"}, "--lsp excludes --check, --batch and --dump-geometry."},
    {{"lsp", "dump-geometry", nullptr}, "--lsp excludes --check, --batch and --dump-geometry."},
};

} // namespace vl::cli
