#pragma once

#include "core/text/OutputTarget.h"

#include <cstddef>
#include <ostream>
#include <string>

// Analysis without a window: read a theme file, run Analyse (and Add Properties), write the
// outline in the export file's byte format.
struct BatchOptions
{
    std::string themePath;
    std::string outputPath; // empty: standard output
    bool properties = false;
    std::size_t maxMemory = 0; // the outlines' memory budget in bytes; 0 keeps the default
};

// Returns 0 on success. On an error prints its text on err, returns 1 and writes or replaces
// no output file. The output file is written as OutputTarget says (a device or a named pipe
// in place); one that is the theme file itself is refused before anything is read. Paths are
// the bytes of the file names. Without an output file the outline goes to out, whose failure
// (an EOutputError) is printed with its reason; a reader that has gone (EBrokenPipe) ends it
// without a word. An allocation that fails ends it with the memory budget's error.
int RunBatch(const BatchOptions &options, const vl::ByteSink &out, std::ostream &err);
// The same with the outline written to a stream.
int RunBatch(const BatchOptions &options, std::ostream &out, std::ostream &err);

// Bytes to a stream; a failed write reads "Cannot write to standard output", no reason known.
vl::ByteSink StreamSink(std::ostream &out);
