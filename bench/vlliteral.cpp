// The plain reference analysis on a theme file, as the batch mode runs the fast one: read,
// analyse, add the images. Prints the seconds taken and the node counts of both outlines.
//   vlliteral FILE

#include "Stopwatch.h"
#include "core/analysis/QuietHost.h"
#include "core/analysis/ThemeCommands.h"
#include "core/text/AnalysisErrors.h"
#include "support/LiteralAnalysis.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: vlliteral FILE\n", stderr);
        return 2;
    }
    vl::ThemeWorkspace ws;
    vl::QuietHost host;
    const Stopwatch watch;
    try {
        vl::ThemeCommands(ws, host).ReadTheme(argv[1]);
        LiteralAnalysis literal(ws, host);
        literal.AnalyseClick();
        literal.AddPropertiesClick();
    } catch (const vl::EAnalysisError &e) {
        std::fprintf(stderr, "vlliteral: %s\n", e.what());
        return 1;
    }
    std::printf("%.6f %d %d\n", watch.Seconds(), ws.ObjectOutline.NodeCount(),
                ws.PropertyOutline.NodeCount());
    return 0;
}
