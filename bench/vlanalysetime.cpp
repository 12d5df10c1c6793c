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
    double phases[5] = {};
    try {
        Stopwatch step;
        commands.FileListBox1DblClick(argv[1]);
        read = step.Seconds();
        step = Stopwatch();
        // The steps of Analyse, one by one, to see where its time goes.
        commands.ParentScan();
        phases[0] = step.Seconds();
        commands.AddToTreeClick();
        phases[1] = step.Seconds() - phases[0];
        commands.Button1Click();
        phases[2] = step.Seconds() - phases[0] - phases[1];
        commands.AddTexttoIDClick();
        phases[3] = step.Seconds() - phases[0] - phases[1] - phases[2];
        ws.ObjectProps.CopyNodesFrom(ws.TreeView1);
        analyse = step.Seconds();
        phases[4] = analyse - phases[0] - phases[1] - phases[2] - phases[3];
        step = Stopwatch();
        commands.AddPropertiesClick();
        properties = step.Seconds();
    } catch (const vl::EAnalysisError &e) {
        std::fprintf(stderr, "vlanalysetime: %s\n", e.what());
        return 1;
    }
    std::printf("%.6f read %.6f analyse %.6f properties %.6f nodes %d\n", total.Seconds(), read,
                analyse, properties, ws.ObjectProps.NodeCount());
    std::printf("analyse: parents %.6f tree %.6f sort %.6f comments %.6f copy %.6f\n", phases[0],
                phases[1], phases[2], phases[3], phases[4]);
    return 0;
}
