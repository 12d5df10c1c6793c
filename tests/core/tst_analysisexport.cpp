/*
 * Checks what ExportOutline writes, where it goes and what is left behind when the file cannot be
 * created. The text comes from the workspace's object outline and the target from its export path,
 * which the writing tests point into a temporary directory. Reading a theme resets that outline,
 * so what an export holds depends on the commands run before it.
 */
#include "core/analysis/ThemeCommands.h"
#include "core/text/AnalysisErrors.h"
#include "support/OutlineText.h"
#include "support/RecordingHost.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vl;

class TestAnalysisExport : public QObject
{
    Q_OBJECT

private slots:
    void exportGoesToTheHomeFolder();
    void exportAfterReadWritesTheRootOnly();
    void exportsReplaceEachOther();
    void unwritablePathEndsTheExport();
};

void TestAnalysisExport::exportGoesToTheHomeFolder()
{
    const ThemeWorkspace workspace;
    QCOMPARE(QString::fromStdString(workspace.ExportPath),
             QDir::homePath() + "/VL Theme Analysis.Txt");
    QCOMPARE(QString::fromStdString(workspace.ExportFolder), QDir::homePath());
    QCOMPARE(OutlineOf(workspace.ObjectOutline), QStringList{"Theme"});
    QCOMPARE(workspace.PropertyOutline.NodeCount(), 0);
}

void TestAnalysisExport::exportAfterReadWritesTheRootOnly()
{
    QTemporaryDir dir;
    ThemeWorkspace workspace;
    workspace.ExportPath = dir.filePath("out.txt").toStdString();
    RecordingHost host;
    ThemeCommands commands(workspace, host);
    commands.ReadTheme(fixturePath("core/worked-example.INI").toStdString());
    commands.Analyse();
    // The second read takes the object outline back to its root, so the analysed Clock and Hand
    // must not reach the file.
    commands.ReadTheme(fixturePath("core/worked-example.INI").toStdString());
    commands.ExportOutline();
    QCOMPARE(ReadFileBytes(workspace.ExportPath), QByteArray("Theme\r\n"));
    QCOMPARE(host.statusHistory[0].back(), std::string("Analysis Exported To File!"));
}

void TestAnalysisExport::exportsReplaceEachOther()
{
    QTemporaryDir dir;
    ThemeWorkspace workspace;
    workspace.ExportPath = dir.filePath("out.txt").toStdString();
    // Filled in below the existing root, so A lands on level one and B on level two, each with one
    // more space in the export than in this list.
    FillOutline(workspace.ObjectOutline, {"A", " B"}, workspace.ObjectOutline.NodeAt(0));
    RecordingHost host;
    ThemeCommands commands(workspace, host);
    commands.ExportOutline();
    const QByteArray first = ReadFileBytes(workspace.ExportPath);
    commands.ExportOutline();
    QCOMPARE(ReadFileBytes(workspace.ExportPath), first);
    QCOMPARE(first, QByteArray("Theme\r\n A\r\n  B\r\n"));
    // B goes with its parent A. The next export is shorter than the one on disk, so lines left at
    // the end would reveal a file that was overwritten without being cut.
    workspace.ObjectOutline.DeleteNode(workspace.ObjectOutline.NodeAt(1));
    commands.ExportOutline();
    QCOMPARE(ReadFileBytes(workspace.ExportPath), QByteArray("Theme\r\n"));
    QCOMPARE(host.launches.size(), size_t(3));
}

void TestAnalysisExport::unwritablePathEndsTheExport()
{
    QTemporaryDir dir;
    ThemeWorkspace workspace;
    // The folder does not exist, so creating the file fails before anything is shown or launched.
    workspace.ExportPath = dir.filePath("no folder/out.txt").toStdString();
    RecordingHost host;
    // Put there beforehand so that the check for an empty second status shows the export cleared
    // it.
    host.status[1] = "hint";
    try {
        ThemeCommands(workspace, host).ExportOutline();
        QFAIL("no error");
    } catch (const EFileError &error) {
        QCOMPARE(std::string(error.what()), "Cannot create file " + workspace.ExportPath);
    }
    QCOMPARE(host.status[0], std::string("Exporting to File..."));
    QCOMPARE(host.status[1], std::string());
    QCOMPARE(host.cursor, CursorShape::Busy);
    QVERIFY(host.messages.empty());
    QVERIFY(host.launches.empty());
}

QTEST_APPLESS_MAIN(TestAnalysisExport)
#include "tst_analysisexport.moc"
