// Times the analysis in the window: from the click on Analyse until the command returns,
// "Search Completed!" standing in status panel 0 (the copy into ObjectProps and the expanding
// of TreeView1 that follow it are included). Prints the seconds taken.
//   vlwindowtime FILE        (QT_QPA_PLATFORM=offscreen runs it without a display)

#include "Stopwatch.h"
#include "app/TForm1.h"
#include "app/TwoPanelStatusBar.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: vlwindowtime FILE\n", stderr);
        return 2;
    }
    const QString path = QFile::decodeName(argv[1]);
    TForm1 form;
    form.SetThemeDir(QFileInfo(path).absolutePath());
    form.show();
    QApplication::processEvents();
    form.FileListBox1DblClick(path);
    QApplication::processEvents();
    if (!form.Analyse->isEnabled()) {
        std::fprintf(stderr, "vlwindowtime: cannot read %s\n", argv[1]);
        return 1;
    }
    const Stopwatch watch;
    form.Analyse->click();
    const double seconds = watch.Seconds();
    if (form.StatusBar1->PanelText(0) != QStringLiteral("Search Completed!")) {
        std::fprintf(stderr, "vlwindowtime: the analysis did not complete\n");
        return 1;
    }
    std::printf("%.6f\n", seconds);
    return 0;
}
