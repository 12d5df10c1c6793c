#pragma once

#include "app/lsp/ThemeAnalyser.h"
#include "app/lsp/protocol/LanguageServerOptions.h"

#include <QIODevice>

namespace vl::lsp {

// Exit statuses of the server.
constexpr int kServerShutDown = 0;    // "exit" (or the end of the input) after "shutdown"
constexpr int kServerNotShutDown = 1; // "exit" or the end of the input without "shutdown"
constexpr int kServerUnusable = 2;    // the log file cannot be opened

// Serves one client: reads its messages from in (an open device whose read waits until some
// bytes have come, or that waits in waitForReadyRead, and gives 0 or -1 at the end) and writes
// the protocol, and nothing else, to out (open). Returns when "exit" comes, the input ends or
// the output fails, with one of the statuses above.
int RunLanguageServer(QIODevice &in, QIODevice &out, ThemeAnalyser &analyser,
                      const LanguageServerOptions &options);

// The same on standard input and output. Standard output is kept for the protocol alone: what
// anything else would print there goes to standard error. A client that goes away ends the
// server rather than a SIGPIPE.
int RunLanguageServerOnStandardStreams(ThemeAnalyser &analyser,
                                       const LanguageServerOptions &options);

} // namespace vl::lsp
