// Draws the README's picture of the window: the sample theme read, analysed, its image
// entries added and one picture previewed, grabbed to a PNG file.
//   vlscreenshot THEME_FOLDER THEME.INI PICTURE_ENTRY OUT.png
// scripts/screenshot.sh runs it offscreen on the bundled sample.

#include "app/TForm1.h"
#include "app/controls/TwoPanelStatusBar.h"
#include "app/controls/tree/THETreeView.h"
#include "support/WindowControls.h"

#include <QApplication>
#include <QFile>
#include <QPixmap>

#include <cstdio>

namespace {

bool SelectEntry(TForm1 &form, const std::string &text)
{
    vl::OutlineTree &tree = form.Workspace().PropertyOutline;
    for (int i = 0; i < tree.NodeCount(); ++i) {
        if (tree.NodeText(tree.NodeAt(i)) == text) {
            ui::ObjectProps(form)->SelectNode(tree.NodeAt(i));
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 5) {
        std::fputs("usage: vlscreenshot THEME_FOLDER THEME.INI PICTURE_ENTRY OUT.png\n", stderr);
        return 2;
    }
    TForm1 form;
    form.SetThemeDir(QFile::decodeName(argv[1]));
    form.show();
    form.OpenThemeFile(QFile::decodeName(argv[2]));
    form.AnalyseClick();
    form.AddPropertiesClick();
    ui::ObjectProps(form)->expandAll();
    if (!SelectEntry(form, argv[3])) {
        std::fprintf(stderr, "vlscreenshot: no entry \"%s\"\n", argv[3]);
        return 1;
    }
    form.ObjectPropsClick();
    QApplication::processEvents();
    if (!form.grab().save(QFile::decodeName(argv[4]))) {
        std::fprintf(stderr, "vlscreenshot: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
