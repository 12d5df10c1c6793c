/*
 * Tests the main window as a whole, from choosing a theme to exporting its analysis, on a small
 * theme with known pictures. initTestCase() points the home and settings folders at temporary ones
 * and writes the theme once, while init() and cleanup() reset the recorded launches and the
 * override cursor between tests. The tests reach the controls through the ui helpers and the data
 * through Workspace(), and compare the two. Where a document would be opened, a replaced opener
 * records it instead of starting a program. Further tests cover input during a running command,
 * the folder lookup, names that are not UTF-8, and a large theme.
 */
#include "app/CommandRunner.h"
#include "app/TForm1.h"
#include "app/controls/DirectoryListBox.h"
#include "app/controls/DriveComboBox.h"
#include "app/controls/FileListBox.h"
#include "app/controls/FilterComboBox.h"
#include "app/controls/HiddenTextList.h"
#include "app/controls/TwoPanelStatusBar.h"
#include "app/controls/tree/THETreeView.h"
#include "layout/TLayoutPanel.h"
#include "support/MessageBoxCloser.h"
#include "support/OutlineText.h"
#include "support/ShownFiles.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"
#include "support/ThemeSnippets.h"
#include "support/WindowControls.h"
#include "support/WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace vl::layout;

namespace {

// One document handed to the desktop, as the opener set by UseOpener() records it.
struct Launch
{
    QString file, folder;
};

// Reads the cursor that the application has set over all windows. No override gives Default, the
// wait cursor gives Busy, and any other shape counts as Arrow.
vl::CursorShape OverrideShape()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    if (cursor == nullptr)
        return vl::CursorShape::Default;
    return cursor->shape() == Qt::WaitCursor ? vl::CursorShape::Busy : vl::CursorShape::Arrow;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void controlsStartAsDesigned_data();
    void controlsStartAsDesigned();
    void windowStartsEmpty();
    void statusPanelsShareTheBar_data();
    void statusPanelsShareTheBar();
    void statusPanelsShowTheLatestText();
    void selectingFileReadsItAndEnablesAnalyse();
    void wholeRoadFromSelectionToExport();
    void previewShowsOrReports_data();
    void previewShowsOrReports();
    void rightPressOpensOnlyPictures_data();
    void rightPressOpensOnlyPictures();
    void desktopWithoutProgramIsSaid_data();
    void desktopWithoutProgramIsSaid();
    void keysPreviewTheEntryReached();
    void inputIsIgnoredWhileCommandRuns();
    void closingWaitsForTheCommand();
    void lookupMovesFolderList();
    void lookupOfMissingFolderReportsAndOpens();
    void themeFileFromCommandLine();
    void themeNamedInWindows1252Opens();
    void largeAnalysisStaysResponsive();

private:
    void UseOpener(TForm1 &form);
    QString ThemeDir() const { return home_.filePath("theme/CurrentTheme"); }
    void SelectObjectPropsNode(TForm1 &form, const std::string &text);

    QTemporaryDir home_;
    QTemporaryDir config_;
    // Filled by the opener of UseOpener() and emptied by init(), so the counts in a test start at
    // zero.
    QList<Launch> launches_;
};

void TestMainWindow::initTestCase()
{
    QVERIFY(home_.isValid() && config_.isValid());
    // Never the real user's files.
    qputenv("HOME", home_.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    // The file has 14 lines, the number the reading tests expect. It holds two objects, Hand below
    // Clock, and three pictures, one of them named with a backslash folder.
    WriteFileBytes(ThemeDir() + "/Clock.INI",
                   "OBJECT\r\nOBJID Clock\r\nPARENTID 0\r\nCOMMENTS\r\n"
                   "shows the time\r\n!COMMENTS\r\nIMAGEFILE clock.bmp\r\n"
                   "!OBJECT\r\nOBJECT\r\nOBJID Hand\r\nPARENTID Clock\r\n"
                   "IMAGEFILE hand.bmp\r\nIMAGEFILE parts\\tip.bmp\r\n"
                   "!OBJECT\r\n");
    // Each picture has a size of its own, so the size of the preview alone tells which file was
    // loaded.
    WriteFileBytes(ThemeDir() + "/clock.bmp", EncodedPicture({10, 8}));
    WriteFileBytes(ThemeDir() + "/hand.bmp", EncodedPicture({5, 7}));
    WriteFileBytes(ThemeDir() + "/parts/tip.bmp", EncodedPicture({3, 3}));
    // Starts with the letters of a bitmap but holds no picture, for the case of a damaged file.
    WriteFileBytes(ThemeDir() + "/broken.bmp", "BM broken");
    WriteFileBytes(ThemeDir() + "/bmp/face.ico", EncodedPicture({16, 16}, "ICO"));
    WriteFileBytes(ThemeDir() + "/notes.txt", "text");
}

void TestMainWindow::init()
{
    launches_.clear();
}

void TestMainWindow::cleanup()
{
    // The override cursor is a stack that belongs to the application, not to a window. A test that
    // reads a theme without analysing it leaves an entry there, so the stack is emptied here for
    // the next test.
    while (QGuiApplication::overrideCursor() != nullptr)
        QGuiApplication::restoreOverrideCursor();
}

// The recorder writes to a member of this test object, so it stays valid as long as the form does.
// It has to be set before the action that opens a document.
void TestMainWindow::UseOpener(TForm1 &form)
{
    form.SetDocumentOpener([this](const QString &file, const QString &folder) {
        launches_.append({file, folder});
    });
}

// Finds the first node with exactly this text by walking the outline by index, and selects it in
// the right-hand tree. If there is none, QFAIL leaves this helper only and the test goes on,
// marked as failed.
void TestMainWindow::SelectObjectPropsNode(TForm1 &form, const std::string &text)
{
    vl::OutlineTree &tree = form.Workspace().PropertyOutline;
    for (int i = 0; i < tree.NodeCount(); ++i) {
        if (tree.NodeText(tree.NodeAt(i)) == text) {
            ui::ObjectProps(form)->SelectNode(tree.NodeAt(i));
            return;
        }
    }
    QFAIL(("no node " + text).c_str());
}

void TestMainWindow::controlsStartAsDesigned_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QRect>("bounds");
    // The control's name is also the name of the row, so a failure tells which control is wrong.
    const auto row = [](const char *name, const char *kind, const char *parent, const char *caption,
                        bool visible, bool enabled, QRect bounds) {
        QTest::newRow(name) << QString(name) << QString(kind) << QString(parent) << QString(caption)
                            << visible << enabled << bounds;
    };
    // Bounds are x, y, width and height within the parent. The two inner panels fill the width:
    // LayoutPanel2 ends at 199, where LayoutPanel3 starts, and 199 + 465 = 664.
    row("LayoutPanel1", "vl::layout::TLayoutPanel", "Form1", "", true, true, {0, 0, 664, 482});
    // A hidden control may lie outside its parent: this one starts at y 584 in a panel that is 482
    // high.
    row("CheckList", "HiddenTextList", "LayoutPanel1", "", false, true, {384, 584, 161, 65});
    row("LayoutPanel2", "vl::layout::TLayoutPanel", "LayoutPanel1", "", true, true,
        {0, 0, 199, 461});
    row("DriveComboBox1", "DriveComboBox", "LayoutPanel2", "", true, true, {4, 4, 194, 19});
    row("DirectoryListBox1", "DirectoryListBox", "LayoutPanel2", "", true, true, {4, 26, 194, 92});
    row("FilterComboBox1", "FilterComboBox", "LayoutPanel2", "", true, true, {4, 262, 194, 21});
    row("Analyse", "QPushButton", "LayoutPanel2", "Analyse", true, false, {6, 286, 73, 25});
    // AddToTree, Exporttofile and AddTexttoID share one place. Only Exporttofile is visible, and
    // showing another would put two buttons on top of each other.
    row("AddToTree", "QPushButton", "LayoutPanel2", "Add To Tree", false, true, {84, 286, 73, 25});
    row("Button1", "QPushButton", "LayoutPanel2", "Sort", false, false, {6, 316, 73, 25});
    row("Exporttofile", "QPushButton", "LayoutPanel2", "Export", true, false, {84, 286, 73, 25});
    row("FileListBox1", "FileListBox", "LayoutPanel2", "", true, true, {4, 121, 194, 138});
    row("ObjectList", "HiddenTextList", "LayoutPanel2", "", false, true, {174, 344, 185, 113});
    row("AddTexttoID", "QPushButton", "LayoutPanel2", "Add Text", false, true, {84, 286, 75, 25});
    // Lies on the place of the hidden Button1, so these two must not be visible together either.
    row("AddProperties", "QPushButton", "LayoutPanel2", "Add Properties", true, false,
        {6, 316, 153, 25});
    row("ScrollBox1", "QScrollArea", "LayoutPanel2", "", true, true, {0, 341, 199, 119});
    // A scroll area puts its widget into its viewport, and Qt gives that viewport this name. The
    // parent is therefore not ScrollBox1.
    row("VLImage", "QLabel", "qt_scrollarea_viewport", "", true, true, {0, 0, 361, 165});
    row("LayoutPanel3", "vl::layout::TLayoutPanel", "LayoutPanel1", "", true, true,
        {199, 0, 465, 461});
    row("ThemeList", "HiddenTextList", "LayoutPanel3", "", false, true, {0, 461, 465, 138});
    row("TreeView1", "THETreeView", "LayoutPanel3", "", true, true, {0, 0, 233, 461});
    row("ObjectProps", "THETreeView", "LayoutPanel3", "", true, true, {233, 0, 232, 461});
    row("StatusBar1", "TwoPanelStatusBar", "LayoutPanel1", "", true, true, {1, 462, 662, 19});
}

void TestMainWindow::controlsStartAsDesigned()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, parentName);
    QFETCH(QString, caption);
    QFETCH(bool, visible);
    QFETCH(bool, enabled);
    QFETCH(QRect, bounds);
    TForm1 form;
    auto *control = form.findChild<QWidget *>(name);
    QVERIFY(control != nullptr);
    // inherits() compares the class name as the meta-object holds it, so a class in a namespace
    // needs its full name in the table.
    QVERIFY(control->inherits(kind.toLatin1()));
    QCOMPARE(control->parentWidget()->objectName(), parentName);
    // Only push buttons have a caption to compare; for the other controls the column stays empty.
    if (auto *button = qobject_cast<QPushButton *>(control))
        QCOMPARE(button->text(), caption);
    // The form is not shown here, so isVisible() would be false for all controls. isHidden() tells
    // whether the control itself was hidden.
    QCOMPARE(!control->isHidden(), visible);
    QCOMPARE(control->isEnabled(), enabled);
    QCOMPARE(control->geometry(), bounds);
}

void TestMainWindow::windowStartsEmpty()
{
    TForm1 form;
    QCOMPARE(form.windowTitle(), QString("Vantelle Theme Analyser v 0.01"));
    QCOMPARE(form.size(), QSize(664, 482));
    QCOMPARE(form.font().pixelSize(), 11);
    QCOMPARE(form.font().family(), QString("MS Sans Serif"));
    // The left outline starts with its root alone, while the property outline has no node until an
    // analysis fills it.
    QCOMPARE(OutlineLines(form.Workspace().ObjectOutline), std::vector<std::string>{"Theme"});
    QCOMPARE(form.Workspace().PropertyOutline.NodeCount(), 0);
    QCOMPARE(ui::TreeView1(form)->model()->index(0, 0).data().toString(), QString("Theme"));
    QCOMPARE(ui::TreeView1(form)->indentation(), 19);
    QCOMPARE(ui::ObjectProps(form)->indentation(), 19);
    QCOMPARE(ui::FilterComboBox1(form)->currentText(), QString("INI Files"));
    QCOMPARE(ui::FileListBox1(form)->Mask(), QString("*.INI"));
    // Without a lookup or a chosen folder, the list shows the folder the process runs in.
    QCOMPARE(QString::fromStdString(ui::FileListBox1(form)->Directory()), QDir::currentPath());
    QCOMPARE(ui::StatusBar1(form)->PanelText(0), QString());
    QCOMPARE(ui::StatusBar1(form)->PanelText(1), QString());
    QCOMPARE(ui::StatusBar1(form)->Panel(0)->width(), 200);
    QVERIFY(ui::StatusBar1(form)->isSizeGripEnabled());
    QVERIFY(form.Workspace().CurrentThemeDir.empty());
    QVERIFY(ui::ThemeList(form)->StandsFor(&form.Workspace().ThemeLines));
    QVERIFY(ui::ObjectList(form)->StandsFor(&form.Workspace().ParentLines));
    QVERIFY(ui::CheckList(form)->StandsFor(&form.Workspace().LevelNames));
    // The export goes to the home folder, which is the temporary one because initTestCase() has
    // set HOME before this form is made.
    QCOMPARE(form.Workspace().ExportPath, home_.filePath("VL Theme Analysis.Txt").toStdString());
    QCOMPARE(form.Workspace().ExportFolder, home_.path().toStdString());
}

void TestMainWindow::statusPanelsShareTheBar_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("design size") << QSize(664, 482);
    QTest::newRow("wider") << QSize(1000, 600);
    QTest::newRow("narrower") << QSize(500, 300);
}

void TestMainWindow::statusPanelsShareTheBar()
{
    QFETCH(QSize, size);
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.resize(size);
    form.ShowStatus(vl::StatusPanel::Phase, "Reading Theme File...");
    // 300 characters are wider than the panel at any of the sizes. A long text must be cut and
    // must not push the panels or the window wider.
    form.ShowStatus(vl::StatusPanel::Progress, std::string(300, 'x'));
    QTest::qWait(20);
    const QRect bar = ui::StatusBar1(form)->geometry();
    // bottom() is the last row inside the bar, so one pixel row stays free below it. At a height
    // of 482 it is 480, which is 462 + 19 - 1 from the design bounds.
    QCOMPARE(bar.bottom(), size.height() - 2);
    const QRect panel0 = ui::StatusBar1(form)->Panel(0)->geometry();
    const QRect panel1 = ui::StatusBar1(form)->Panel(1)->geometry();
    QCOMPARE(panel0.width(), 200);
    QVERIFY(panel1.left() > panel0.right());
    // The rest of the bar, up to the size grip.
    QVERIFY(panel1.right() < bar.width());
    QVERIFY(panel1.right() > bar.width() - 40);
}

void TestMainWindow::statusPanelsShowTheLatestText()
{
    TForm1 form;
    TwoPanelStatusBar &bar = *ui::StatusBar1(form);
    // Three texts in quick succession, as a running command sends them; only the last has to be
    // seen.
    for (int i = 1; i <= 3; ++i)
        form.ShowStatus(vl::StatusPanel::Progress, "Object : " + std::to_string(i) + " of 3");
    form.ShowStatus(vl::StatusPanel::Phase, "Caf\xe9");
    // Asked for before the window has handled its events, and shown once it has.
    QCOMPARE(bar.PanelText(0), QString("Caf\u00e9"));
    QCOMPARE(bar.PanelText(1), QString("Object : 3 of 3"));
    QCoreApplication::processEvents();
    // This reads the label itself, whereas PanelText() above already gave the text before the
    // label had it. That is why the events are handled first.
    QCOMPARE(bar.Panel(1)->text(), QString("Object : 3 of 3"));

    // A text set directly replaces a command's text still waiting to be shown.
    form.ShowStatus(vl::StatusPanel::Progress, "Adding for Clock");
    // This must also cancel the waiting text. Otherwise the next round of events would put "Adding
    // for Clock" over the hint.
    bar.SetPanelText(1, "hint");
    QCoreApplication::processEvents();
    QCOMPARE(bar.Panel(1)->text(), QString("hint"));
    // The change concerned panel 1 alone, so panel 0 keeps its text.
    QCOMPARE(bar.PanelText(0), QString("Caf\u00e9"));
}

void TestMainWindow::selectingFileReadsItAndEnablesAnalyse()
{
    TForm1 form;
    form.SetThemeDir(ThemeDir());
    QCOMPARE(QString::fromStdString(ui::DirectoryListBox1(form)->Directory()), ThemeDir());
    // The folder also holds pictures and a text file; the mask lets only Clock.INI through.
    QCOMPARE(ui::FileListBox1(form)->count(), 1);
    QVERIFY(!ui::Analyse(form)->isEnabled());

    // Making the row current is enough to read the file; no button is pressed.
    ui::FileListBox1(form)->setCurrentRow(0);
    QCOMPARE(form.Workspace().ThemeLines.Count(), 14);
    QVERIFY(ui::Analyse(form)->isEnabled());
    QCOMPARE(ui::StatusBar1(form)->PanelText(0), QString("Theme File Read!"));
    // Reading leaves an arrow set as override cursor. It stays until a later step removes it, here
    // until cleanup().
    QCOMPARE(OverrideShape(), vl::CursorShape::Arrow);
    QCOMPARE(form.Workspace().CurrentThemeDir, ThemeDir().toStdString());
}

void TestMainWindow::wholeRoadFromSelectionToExport()
{
    TForm1 form;
    UseOpener(form);
    QVERIFY(ShowOnThemeDir(form, ThemeDir()));
    ui::FileListBox1(form)->setCurrentRow(0);

    QTest::mouseClick(ui::Analyse(form), Qt::LeftButton);
    // Each level is indented by one blank, and a comment follows its object in brackets. Hand has
    // no comment but keeps the blank after its name, so the text ends with one.
    const std::vector<std::string> analysed = {"Theme", " Clock (shows the time)", "  Hand "};
    QCOMPARE(OutlineLines(form.Workspace().ObjectOutline), analysed);
    // Until the properties are added, both outlines hold the same nodes.
    QCOMPARE(OutlineLines(form.Workspace().PropertyOutline), analysed);
    QCOMPARE(ui::StatusBar1(form)->PanelText(0), QString("Search Completed!"));
    QCOMPARE(ui::StatusBar1(form)->PanelText(1), QString("All Objects Updated!"));
    QVERIFY(!ui::Analyse(form)->isEnabled());
    QVERIFY(ui::Exporttofile(form)->isEnabled());
    QVERIFY(ui::AddProperties(form)->isEnabled());
    QVERIFY(ui::TreeView1(form)->isExpanded(ui::TreeView1(form)->model()->index(0, 0)));
    // The right-hand tree stays closed after an analysis, so its entries have to be opened before
    // they can be clicked.
    QVERIFY(!ui::ObjectProps(form)->isExpanded(ui::ObjectProps(form)->model()->index(0, 0)));
    QCOMPARE(OverrideShape(), vl::CursorShape::Default);

    QTest::mouseClick(ui::AddProperties(form), Qt::LeftButton);
    // The three are clock.bmp, hand.bmp and parts\tip.bmp, counted over both objects.
    QCOMPARE(ui::StatusBar1(form)->PanelText(0), QString("3 Images found!"));
    QCOMPARE(ui::StatusBar1(form)->PanelText(1),
             QString("Left click on a bitmap to view it. Then right click to edit."));
    QVERIFY(!ui::AddProperties(form)->isEnabled());

    // The user opens the outline and clicks the entry of the clock's bitmap.
    ui::ObjectProps(form)->expandAll();
    // Row 0 below the root is Clock. Its first child is the picture entry, which stands before the
    // object Hand.
    const QModelIndex clock =
        ui::ObjectProps(form)->model()->index(0, 0, ui::ObjectProps(form)->model()->index(0, 0));
    const QModelIndex entry = ui::ObjectProps(form)->model()->index(0, 0, clock);
    QCOMPARE(entry.data().toString(), QString("IMAGEFILE clock.bmp"));
    QTest::mouseClick(ui::ObjectProps(form)->viewport(), Qt::LeftButton, {},
                      ui::ObjectProps(form)->visualRect(entry).center());
    QCOMPARE(ui::VLImage(form)->pixmap().size(), QSize(10, 8));
    // The label takes the size of the picture, so that the scroll area knows how far to scroll.
    QCOMPARE(ui::VLImage(form)->size(), QSize(10, 8));

    // A right press elsewhere acts on the selected entry.
    QTest::mousePress(ui::ObjectProps(form)->viewport(), Qt::RightButton, {},
                      ui::ObjectProps(form)->visualRect(clock).center());
    // The press fell on the row of Clock, yet the file opened belongs to the entry that was
    // selected before.
    QCOMPARE(launches_.size(), 1);
    QCOMPARE(launches_[0].file, ThemeDir() + "/clock.bmp");
    QCOMPARE(launches_[0].folder, ThemeDir());

    // Has to exist before the click, since the export shows a box that someone must close before
    // the test can go on.
    MessageBoxCloser closer;
    QTest::mouseClick(ui::Exporttofile(form), Qt::LeftButton);
    const QString exportPath = home_.filePath("VL Theme Analysis.Txt");
    QCOMPARE(closer.texts,
             QStringList{"Theme has been saved to file : " + exportPath + "  Now Opening!"});
    // The export is handed to the same opener as the picture before it, so it is the second
    // launch.
    QCOMPARE(launches_.size(), 2);
    QCOMPARE(launches_[1].file, exportPath);
    QCOMPARE(launches_[1].folder, home_.path());
    QCOMPARE(ui::StatusBar1(form)->PanelText(0), QString("Analysis Exported To File!"));
    QFile exported(exportPath);
    QVERIFY(exported.open(QIODevice::ReadOnly));
    // The file has the lines of the outline with their blanks, each ended by a carriage return and
    // a line feed, the last one too.
    QCOMPARE(exported.readAll(), QByteArray("Theme\r\n Clock (shows the time)\r\n  Hand \r\n"));
}

void TestMainWindow::previewShowsOrReports_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QSize>("shown");   // the picture afterwards
    QTest::addColumn<QString>("error"); // %1: the theme folder
    // The size of clock.bmp, which the test shows first. A row that expects it says that the
    // preview did not change.
    const QSize before(10, 8);
    QTest::newRow("bitmap") << QByteArray("IMAGEFILE hand.bmp") << QSize(5, 7) << "";
    // The theme writes a Windows path; the file is found as parts/tip.bmp.
    QTest::newRow("backslash folder")
        << QByteArray("IMAGEFILE parts\\tip.bmp") << QSize(3, 3) << "";
    // The name ends in .ico and has "bmp" only in its folder, yet it is taken as a picture and
    // decoded by its own kind.
    QTest::newRow("icon in a bmp folder")
        << QByteArray("IMAGEFILE bmp\\face.ico") << QSize(16, 16) << "";
    QTest::newRow("missing file") << QByteArray("IMAGEFILE missing.bmp") << before
                                  << "Cannot open file %1/missing.bmp";
    QTest::newRow("damaged") << QByteArray("IMAGEFILE broken.bmp") << before
                             << "Bitmap image is not valid";
    // No file of this name exists, and still the message is about the extension: the kind is
    // checked before the file is opened.
    QTest::newRow("unknown kind") << QByteArray("IMAGEFILE bmpnotes.txt") << before
                                  << "Unknown picture file extension (.txt)";
    // Passed over means no new picture and no box, although a missing file in lower case would be
    // reported.
    QTest::newRow("capital BMP is passed over") << QByteArray("IMAGEFILE hand.BMP") << before << "";
    QTest::newRow("object node is passed over") << QByteArray("Clock (hand.bmp)") << before << "";
}

void TestMainWindow::previewShowsOrReports()
{
    QFETCH(QByteArray, entry);
    QFETCH(QSize, shown);
    QFETCH(QString, error);
    TForm1 form;
    form.SetThemeDir(ThemeDir());
    vl::OutlineTree &props = form.Workspace().PropertyOutline;
    // Entries are put straight into the outline as top-level nodes, so each row tests the preview
    // without an analysis.
    props.AppendChild(nullptr, "IMAGEFILE clock.bmp");
    props.AppendChild(nullptr, entry.toStdString());
    SelectObjectPropsNode(form, "IMAGEFILE clock.bmp");
    form.ObjectPropsClick();
    QCOMPARE(ui::VLImage(form)->pixmap().size(), QSize(10, 8));

    MessageBoxCloser closer;
    SelectObjectPropsNode(form, entry.toStdString());
    form.ObjectPropsClick();
    QCOMPARE(ui::VLImage(form)->pixmap().size(), shown);
    QCOMPARE(ui::VLImage(form)->size(), shown);
    // arg() is called only when there is a place to fill, since Qt prints a warning for a text
    // without one.
    if (error.contains("%1"))
        error = error.arg(ThemeDir());
    QCOMPARE(closer.texts, error.isEmpty() ? QStringList() : QStringList{error});
    if (!error.isEmpty())
        QCOMPARE(closer.icons.first(), QMessageBox::Critical);
}

void TestMainWindow::rightPressOpensOnlyPictures_data()
{
    QTest::addColumn<QByteArray>("selected"); // empty: nothing selected
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("opened"); // relative to the theme folder; empty: nothing
    QTest::newRow("bitmap") << QByteArray("IMAGEFILE hand.bmp") << int(Qt::RightButton)
                            << "hand.bmp";
    QTest::newRow("left button") << QByteArray("IMAGEFILE hand.bmp") << int(Qt::LeftButton) << "";
    QTest::newRow("nothing selected") << QByteArray() << int(Qt::RightButton) << "";
    // Contains ".bmp" but does not end with it, because of the bracket, so there is nothing to
    // open.
    QTest::newRow("bmp in a comment, no picture")
        << QByteArray("Clock (see clock.bmp)") << int(Qt::RightButton) << "";
    // "Clock-bmp-" is ten characters long, as "IMAGEFILE " is, and the name that opens is the text
    // after those ten: clock.bmp.
    QTest::newRow("bmp in a comment naming a picture")
        << QByteArray("Clock-bmp-clock.bmp") << int(Qt::RightButton) << "clock.bmp";
    // The name contains .bmp but ends in .desktop. Handing it to the desktop could start a
    // program, so it must not be opened.
    QTest::newRow("launcher disguised as bitmap")
        << QByteArray("IMAGEFILE x.bmp.desktop") << int(Qt::RightButton) << "";
    QTest::newRow("capital BMP") << QByteArray("IMAGEFILE hand.BMP") << int(Qt::RightButton) << "";
}

void TestMainWindow::rightPressOpensOnlyPictures()
{
    QFETCH(QByteArray, selected);
    QFETCH(int, button);
    QFETCH(QString, opened);
    TForm1 form;
    UseOpener(form);
    form.SetThemeDir(ThemeDir());
    // An empty entry stands for no selection: nothing is added to the outline or selected, and the
    // press must cope with that.
    if (!selected.isEmpty()) {
        form.Workspace().PropertyOutline.AppendChild(nullptr, selected.toStdString());
        SelectObjectPropsNode(form, selected.toStdString());
    }
    form.ObjectPropsMouseDown(Qt::MouseButton(button));
    // When nothing should open, an empty record is the whole check; reading launches_[0] below
    // would go past the end.
    if (opened.isEmpty()) {
        QVERIFY(launches_.isEmpty());
        return;
    }
    QCOMPARE(launches_.size(), 1);
    QCOMPARE(launches_[0].file, ThemeDir() + "/" + opened);
    QCOMPARE(launches_[0].folder, ThemeDir());
}

void TestMainWindow::desktopWithoutProgramIsSaid_data()
{
    QTest::addColumn<bool>("exporting"); // else a right press on a picture entry
    QTest::addColumn<bool>("opens");
    QTest::newRow("export, no program") << true << false;
    QTest::newRow("picture, no program") << false << false;
    QTest::newRow("export opened") << true << true;
    QTest::newRow("picture opened") << false << true;
}

void TestMainWindow::desktopWithoutProgramIsSaid()
{
    QFETCH(bool, exporting);
    QFETCH(bool, opens);
    TForm1 form;
    QStringList handedOver;
    // The opener's return value tells whether the desktop found a program. The document is
    // recorded either way, because the attempt is made in both cases.
    form.SetDocumentOpener([&](const QString &file, const QString &) {
        handedOver << file;
        return opens;
    });
    form.SetThemeDir(ThemeDir());
    MessageBoxCloser closer;
    QString document;
    if (exporting) {
        // Called directly, because the Export button is disabled until an analysis has run.
        form.ExporttofileClick();
        document = home_.filePath("VL Theme Analysis.Txt");
        // Every text of the export stays as it is.
        QCOMPARE(closer.texts,
                 QStringList{"Theme has been saved to file : " + document + "  Now Opening!"});
        QCOMPARE(ui::StatusBar1(form)->PanelText(0), QString("Analysis Exported To File!"));
    } else {
        form.Workspace().PropertyOutline.AppendChild(nullptr, "IMAGEFILE hand.bmp");
        SelectObjectPropsNode(form, "IMAGEFILE hand.bmp");
        form.ObjectPropsMouseDown(Qt::RightButton);
        document = ThemeDir() + "/hand.bmp";
    }
    QCOMPARE(handedOver, QStringList{document});
    // The second panel names the document only when the opener returned false; after a success it
    // stays empty.
    QCOMPARE(ui::StatusBar1(form)->PanelText(1),
             opens ? QString() : "The desktop has no program to open " + document);
}

void TestMainWindow::keysPreviewTheEntryReached()
{
    TForm1 form;
    form.SetThemeDir(ThemeDir());
    vl::OutlineTree &props = form.Workspace().PropertyOutline;
    props.AppendChild(nullptr, "IMAGEFILE clock.bmp");
    props.AppendChild(nullptr, "IMAGEFILE hand.bmp");
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    SelectObjectPropsNode(form, "IMAGEFILE clock.bmp");
    ui::ObjectProps(form)->setFocus();
    // keyClick() sends a press and a release. Down moves from clock.bmp to hand.bmp, and the
    // preview has to show the entry reached, not the one left.
    QTest::keyClick(ui::ObjectProps(form), Qt::Key_Down);
    QCOMPARE(ui::VLImage(form)->pixmap().size(), QSize(5, 7));
    // A character key previews the entry selected before the tree handles the key.
    QTest::keyPress(ui::ObjectProps(form), Qt::Key_I, {});
    QCOMPARE(ui::VLImage(form)->pixmap().size(), QSize(5, 7));
    QTest::keyRelease(ui::ObjectProps(form), Qt::Key_I, {});
    // Both entries start with I, so typing that letter goes on from the second one and wraps round
    // to the first. The release then previews the entry reached, clock.bmp.
    QCOMPARE(ui::ObjectProps(form)->SelectedNode(), props.NodeAt(0));
    QCOMPARE(ui::VLImage(form)->pixmap().size(), QSize(10, 8));
}

void TestMainWindow::inputIsIgnoredWhileCommandRuns()
{
    TForm1 form;
    QVERIFY(ShowOnThemeDir(form, ThemeDir()));
    // Analyse is disabled until a file is read, and a disabled button ignores clicks anyway. It is
    // enabled here so that only the running command can be what stops the click.
    ui::Analyse(form)->setEnabled(true);
    int painted = 0;
    const bool ran = form.Runner().Run([&] {
        QVERIFY(form.Runner().IsRunning());
        // Neither a click nor a key reaches the window, and no second command starts.
        QTest::mouseClick(ui::Analyse(form), Qt::LeftButton);
        QTest::keyClick(ui::FileListBox1(form), Qt::Key_Down);
        // Run() refuses a nested command by returning false and does not call the function it was
        // given.
        QVERIFY(!form.Runner().Run([&] { QFAIL("a second command ran"); }));
        // Pending events still run.
        QTimer::singleShot(0, [&] { ++painted; });
        form.ProcessEvents();
        QTest::qWait(30);
        form.ProcessEvents();
    });
    QVERIFY(ran);
    // The timer's function ran exactly once, which shows that events other than input were handled
    // while the command ran.
    QCOMPARE(painted, 1);
    // Status text, theme lines and current row are all untouched, so the click and the key were
    // dropped and not kept for later.
    QCOMPARE(ui::StatusBar1(form)->PanelText(0), QString());
    QCOMPARE(form.Workspace().ThemeLines.Count(), 0);
    QCOMPARE(ui::FileListBox1(form)->currentRow(), -1);
    QVERIFY(!form.Runner().IsRunning());
    // Afterwards the window takes input again.
    QTest::mouseClick(ui::Analyse(form), Qt::LeftButton);
    QCOMPARE(ui::StatusBar1(form)->PanelText(0), QString("Search Completed!"));
}

void TestMainWindow::closingWaitsForTheCommand()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Runner().Run([&] {
        // The request comes while the command runs, and the window has to stay until the command
        // is done.
        form.close();
        QVERIFY(form.isVisible());
    });
    // The window closes after the command, once events are handled, so the check repeats for a
    // while instead of looking once.
    QTRY_VERIFY(!form.isVisible());
}

void TestMainWindow::lookupMovesFolderList()
{
    // The value is a path to a program, followed by a comma and a number. The lookup keeps the
    // folder of that path and adds CurrentTheme, so <home>/theme/VLPack.exe,001 gives
    // <home>/theme/CurrentTheme.
    WriteFileBytes(config_.filePath("Vantelle/registry.ini"),
                   "[HKEY_CLASSES_ROOT\\VLPackFile\\DefaultIcon]\n@=" +
                       QFile::encodeName(home_.filePath("theme")) + "/VLPack.exe,001\n");
    TForm1 form;
    form.FormCreate();
    QCOMPARE(form.Workspace().CurrentThemeDir, ThemeDir().toStdString());
    QCOMPARE(QString::fromStdString(ui::DirectoryListBox1(form)->Directory()), ThemeDir());
    QCOMPARE(ui::FileListBox1(form)->count(), 1);
    // FormDestroy() empties the theme folder but leaves the form itself alive, so the workspace
    // can still be read.
    form.FormDestroy();
    QVERIFY(form.Workspace().CurrentThemeDir.empty());
}

void TestMainWindow::lookupOfMissingFolderReportsAndOpens()
{
    // The test before this one may have written the file, and this test needs a lookup that finds
    // no value.
    QFile::remove(config_.filePath("Vantelle/registry.ini"));
    TForm1 form;
    MessageBoxCloser closer;
    form.FormCreate();
    QCOMPARE(closer.texts, QStringList{"Folder does not exist: /CurrentTheme"});
    // With no value the folder part is empty, which leaves /CurrentTheme. The workspace keeps that
    // path, while the folder list stays where it was.
    QCOMPARE(form.Workspace().CurrentThemeDir, std::string("/CurrentTheme"));
    QCOMPARE(QString::fromStdString(ui::DirectoryListBox1(form)->Directory()), QDir::currentPath());
    QFile created(config_.filePath("Vantelle/registry.ini"));
    QVERIFY(created.open(QIODevice::ReadOnly));
    // The lookup creates the settings file with the header of the key it asked for, and no value
    // below it.
    QCOMPARE(created.readAll(), QByteArray("[HKEY_CLASSES_ROOT\\VLPackFile\\DefaultIcon]\n"));
}

void TestMainWindow::themeFileFromCommandLine()
{
    TForm1 form;
    form.OpenThemeFile(ThemeDir() + "/Clock.INI");
    QCOMPARE(QString::fromStdString(ui::DirectoryListBox1(form)->Directory()), ThemeDir());
    QCOMPARE(ui::FileListBox1(form)->FileName(), ThemeDir() + "/Clock.INI");
    QCOMPARE(form.Workspace().ThemeLines.Count(), 14);
    QVERIFY(ui::Analyse(form)->isEnabled());

    MessageBoxCloser closer;
    form.OpenThemeFile(ThemeDir() + "/notes.txt");
    // The two refusals differ: notes.txt exists but is not a theme by its ending, whereas none.INI
    // has the right ending but is not there.
    form.OpenThemeFile(ThemeDir() + "/none.INI");
    QCOMPARE(closer.texts, QStringList({ThemeDir() + "/notes.txt is not a theme file (*.INI)",
                                        "Cannot open file " + ThemeDir() + "/none.INI"}));
}

void TestMainWindow::themeNamedInWindows1252Opens()
{
    // A name made on Windows: "é" as the single byte E9, which is not UTF-8.
    QTemporaryDir dir;
    // The path is put together as bytes. Built as a QString, the "é" would be written to the disk
    // as two bytes.
    const std::string path = QFile::encodeName(dir.path()).toStdString() + "/Th\xe9me.INI";
    WriteFileBytes(path, ThemeObject("Caf\xe9", "0"));
    MessageBoxCloser closer;
    TForm1 form;
    form.SetThemeDir(dir.path());
    const QString shown = QString::fromUtf8("Th\xc3\xa9me.INI");
    QVERIFY(SelectFile(*ui::FileListBox1(form), shown));
    // FileName() gives the text for people and FilePath() the bytes that open the file. For this
    // name the two differ, and only the bytes lead back to it.
    QCOMPARE(ui::FileListBox1(form)->FileName(), dir.filePath(shown));
    QCOMPARE(ui::FileListBox1(form)->FilePath(), path);
    QCOMPARE(form.Workspace().ThemeLines.Count(), 4);
    form.AnalyseClick();
    QCOMPARE(OutlineLines(form.Workspace().ObjectOutline),
             (std::vector<std::string>{"Theme", " Caf\xe9"}));

    // Given as the program's argument, by its bytes.
    form.FileListBox1DblClick(std::string(path + ".gone"));
    form.OpenThemeFile(path);
    // The failure before must not get in the way: the real path is selected and read again.
    QCOMPARE(ui::FileListBox1(form)->FilePath(), path);
    QCOMPARE(form.Workspace().ThemeLines.Count(), 4);
    QVERIFY(ui::Analyse(form)->isEnabled());
    // The one box comes from the .gone path; neither reading of the real file reported anything.
    QCOMPARE(closer.texts.size(), 1);
    QVERIFY2(closer.texts[0].startsWith("Cannot open file " + dir.filePath(shown) + ".gone: "),
             qPrintable(closer.texts[0]));
}

void TestMainWindow::largeAnalysisStaysResponsive()
{
    const int objects = 20000;
    QByteArray theme;
    for (int i = 0; i < objects; ++i) {
        // Objects in groups of 100 under a top-level object each.
        const QByteArray id = "Obj" + QByteArray::number(i);
        // For i = 250 the remainder is 50, so the parent is Obj200. For i = 200 it is 0, and the
        // object goes to the top level.
        const QByteArray parent = i % 100 == 0 ? "0" : "Obj" + QByteArray::number(i - i % 100);
        theme += ThemeObject(id, parent, "note " + id, id + ".bmp");
    }
    QTemporaryDir dir;
    WriteFileBytes(dir.filePath("Large.INI"), theme);
    TForm1 form;
    QVERIFY(ShowOnThemeDir(form, dir.path()));

    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    // The ticker counts only when events are handled, so a count above zero means the program did
    // not block all the time.
    ticker.start(50);
    QElapsedTimer timer;
    timer.start();
    ui::FileListBox1(form)->setCurrentRow(0);
    // restart() returns the time so far and starts again from zero, so each figure covers one
    // step.
    const qint64 readMs = timer.restart();
    form.AnalyseClick();
    const qint64 analyseMs = timer.restart();
    const int ticksInAnalyse = ticks;
    form.AddPropertiesClick();
    const qint64 propertiesMs = timer.restart();
    ui::ObjectProps(form)->expandAll();
    // Expanding leaves layout work waiting; a short turn of the event loop includes it in the time
    // measured.
    QTest::qWait(1);
    const qint64 expandMs = timer.restart();
    ticker.stop();
    qInfo("read %lld ms, analyse %lld ms (%d timer ticks), add properties %lld ms, expanding "
          "%lld ms",
          readMs, analyseMs, ticksInAnalyse, propertiesMs, expandMs);

    // One node for each object, and one for the root.
    QCOMPARE(form.Workspace().ObjectOutline.NodeCount(), objects + 1);
    // 20000 objects in groups of 100 give 200 top-level objects below the root.
    QCOMPARE(ui::TreeView1(form)->model()->rowCount(ui::TreeView1(form)->model()->index(0, 0)),
             objects / 100);
    QVERIFY(ui::TreeView1(form)->isExpanded(ui::TreeView1(form)->model()->index(0, 0)));
    // Every object has one picture, so the property outline holds 20000 objects, 20000 entries and
    // the root: 40001 nodes.
    QCOMPARE(form.Workspace().PropertyOutline.NodeCount(), 2 * objects + 1);
    // The window handled its events while the analysis ran.
    QVERIFY(analyseMs < 500 || ticksInAnalyse > 0);

    // Reading the file again cuts the expanded outline back to its root.
    timer.restart();
    // The outline is fully built and expanded at this point, so removing its nodes is the costly
    // part that the time below shows.
    form.FileListBox1DblClick(ui::FileListBox1(form)->FileName());
    qInfo("reading again %lld ms", timer.elapsed());
    QCOMPARE(ui::TreeView1(form)->model()->rowCount(ui::TreeView1(form)->model()->index(0, 0)), 0);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
