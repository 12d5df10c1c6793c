#pragma once

#include "core/text/OutputTarget.h"

#include <QString>

#include <ostream>
#include <string>

// The report on a theme file without a window: the problems the analysis meets, as text
// lines or JSON, on out.
struct CheckOptions
{
    std::string themePath;     // as the file system names it
    QString shownPath;         // as the report names it
    std::string pictureFolder; // where pictures are looked for; empty: the theme file's folder
    bool json = false;
    std::size_t maxMemory = 0; // the analysis' memory budget; 0 keeps the default
};

// Exit statuses: no error found, errors found, the file could not be read.
constexpr int kCheckClean = 0;
constexpr int kCheckFoundErrors = 1;
constexpr int kCheckUnreadable = 2;

struct CommandLineRequest;

// What a --check command line asks for: the theme and the picture folder by the bytes of
// their names, which need not be UTF-8.
CheckOptions CheckOptionsFor(const CommandLineRequest &request);

// Returns one of the statuses above. A theme the analysis cannot hold (its memory budget, or
// an allocation that fails) or a failed write of out ends the report with its error text on
// err and status 1; a reader of out that has gone (EBrokenPipe) ends it without a word.
int RunCheck(const CheckOptions &options, const vl::ByteSink &out, std::ostream &err);
// The same with the report written to a stream.
int RunCheck(const CheckOptions &options, std::ostream &out, std::ostream &err);
