// The batch analysis without writing the outline: reads a theme, analyses it and adds the
// images, as `vlanalyse --batch --properties` does, and prints the seconds of each command and
// their total. For themes whose outline is too large to be worth writing: a chain of n
// nested objects gives an outline of about n * n / 2 blanks.
//   vlanalysetime FILE

#include "Stopwatch.h"
#include "core/AnalysisErrors.h"
#include "core/QuietHost.h"
#include "core/ThemeCommands.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: vlanalysetime FILE\n", stderr);
        return 2;
    }
    vl::ThemeWorkspace ws;
    vl::QuietHost host;
    vl::ThemeCommands commands(ws, host);
    const Stopwatch total;
    double read = 0, analyse = 0, properties = 0;
    try {
        Stopwatch step;
        commands.FileListBox1DblClick(argv[1]);
        read = step.Seconds();
        step = Stopwatch();
        commands.AnalyseClick();
        analyse = step.Seconds();
        step = Stopwatch();
        commands.AddPropertiesClick();
        properties = step.Seconds();
    } catch (const vl::EAnalysisError &e) {
        std::fprintf(stderr, "vlanalysetime: %s\n", e.what());
        return 1;
    }
    std::printf("%.6f read %.6f analyse %.6f properties %.6f nodes %d\n", total.Seconds(), read,
                analyse, properties, ws.ObjectProps.NodeCount());
    return 0;
}
