// The batch analysis without writing the outline: reads a theme, analyses it and adds the
// images, as `vlanalyse --batch --properties` does, and prints the seconds of each command and
// their total. For themes whose outline is too large to be worth writing: a chain of n
// nested objects gives an outline of about n * n / 2 blanks.
//   vlanalysetime FILE

#include "MemoryPeak.h"
#include "Stopwatch.h"
#include "core/analysis/QuietHost.h"
#include "core/analysis/ThemeCommands.h"
#include "core/text/AnalysisErrors.h"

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
    double phases[5] = {};
    MemoryPeak memory[7];
    try {
        Stopwatch step;
        commands.ReadTheme(argv[1]);
        read = step.Seconds();
        memory[0] = MemoryPeak::Read();
        step = Stopwatch();
        // The steps of Analyse, one by one, to see where its time goes.
        commands.ScanParents();
        memory[1] = MemoryPeak::Read();
        phases[0] = step.Seconds();
        commands.BuildObjectOutline();
        memory[2] = MemoryPeak::Read();
        phases[1] = step.Seconds() - phases[0];
        commands.SortObjectOutline();
        memory[3] = MemoryPeak::Read();
        phases[2] = step.Seconds() - phases[0] - phases[1];
        commands.AnnotateComments();
        memory[4] = MemoryPeak::Read();
        phases[3] = step.Seconds() - phases[0] - phases[1] - phases[2];
        ws.PropertyOutline.CopyNodesFrom(ws.ObjectOutline);
        memory[5] = MemoryPeak::Read();
        analyse = step.Seconds();
        phases[4] = analyse - phases[0] - phases[1] - phases[2] - phases[3];
        step = Stopwatch();
        commands.AddImageEntries();
        memory[6] = MemoryPeak::Read();
        properties = step.Seconds();
    } catch (const vl::EAnalysisError &e) {
        std::fprintf(stderr, "vlanalysetime: %s\n", e.what());
        return 1;
    }
    std::printf("%.6f read %.6f analyse %.6f properties %.6f nodes %d\n", total.Seconds(), read,
                analyse, properties, ws.PropertyOutline.NodeCount());
    std::printf("resident MB after read %.0f parents %.0f tree %.0f sort %.0f comments %.0f copy "
                "%.0f properties %.0f; peak %.0f\n",
                memory[0].now, memory[1].now, memory[2].now, memory[3].now, memory[4].now,
                memory[5].now, memory[6].now, MemoryPeak::Read().peak);
    std::printf("analyse: parents %.6f tree %.6f sort %.6f comments %.6f copy %.6f\n", phases[0],
                phases[1], phases[2], phases[3], phases[4]);
    return 0;
}
