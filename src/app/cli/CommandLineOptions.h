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
    DumpGeometry
};

constexpr unsigned ModeBit(RunMode mode)
{
    return 1u << static_cast<unsigned>(mode);
}
constexpr unsigned kEveryMode = ModeBit(RunMode::Window) | ModeBit(RunMode::Batch) |
                                ModeBit(RunMode::Check) | ModeBit(RunMode::DumpGeometry);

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
    {"theme-dir", "DIR", "", kEveryMode, "Use DIR as the current theme folder instead of looking it up (with --check: look for the pictures there, not in THEME.INI's folder)."},
    {"batch", "", "", kEveryMode, "Analyse THEME.INI without a window and print its outline."},
    {"properties", "", "", ModeBit(RunMode::Batch), "With --batch: list each object's image files under it as well."},
    {"output", "FILE", "", ModeBit(RunMode::Batch), "With --batch: write the outline to FILE instead of printing it. A file is replaced whole; a device or named pipe is written in place."},
    {"check", "", "", kEveryMode, "Check THEME.INI without a window and print the problems found."},
    {"format", "text|json", "text", ModeBit(RunMode::Check), "With --check: print the problems as text lines (text, the default) or as one JSON object (json)."},
    {"max-memory", "SIZE", "", kEveryMode, "Let an analysis take up to SIZE of memory for its outlines, lists and indexes, for example 512M or 4G (default: an eighth of the physical memory, or less where a process limit leaves less)."},
    {"dump-geometry", "WIDTHxHEIGHT", "", kEveryMode, "Print the bounds of every control at the client size WIDTHxHEIGHT (for example 664x482) and end."},
};
// clang-format on

struct ModeOption
{
    RunMode mode;
    const char *option;
    bool needsTheme;
};

// The options that choose a mode, in the order their rules are checked and they win.
inline constexpr ModeOption kModes[] = {
    {RunMode::Check, "check", true},
    {RunMode::Batch, "batch", true},
    {RunMode::DumpGeometry, "dump-geometry", false},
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
};

} // namespace vl::cli
