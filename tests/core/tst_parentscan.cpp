#include "core/analysis/ThemeCommands.h"
#include "core/text/AnalysisErrors.h"
#include "support/RecordingHost.h"
#include "support/WorkspaceText.h"

#include <QTest>

using namespace vl;

class TestParentScan : public QObject
{
    Q_OBJECT

private slots:
    void parentLines_data();
    void parentLines();
    void identifierLineAtTheEndFails();
};

void TestParentScan::parentLines_data()
{
    QTest::addColumn<QStringList>("themeList");
    QTest::addColumn<QStringList>("objectList");
    QTest::newRow("empty") << QStringList{} << QStringList{};
    QTest::newRow("usual pairs") << QStringList{"OBJECT",  "OBJID X", "PARENTID 0",
                                                "!OBJECT", "OBJID Y", "PARENTID X"}
                                 << QStringList{"X has parent  0", "Y has parent  X"};
    QTest::newRow("OBJID 0 alone makes none")
        << QStringList{"OBJID 0", "PARENTID 0", "OBJID 0 ", "PARENTID 0", "OBJID 01", "PARENTID 0"}
        << QStringList{"0  has parent  0", "01 has parent  0"};
    QTest::newRow("doubled identifier line")
        << QStringList{"OBJID ABCDEF", "OBJID ABCDEF", "PARENTID 0"}
        << QStringList{"ABCDEF has parent CDEF", "ABCDEF has parent  0"};
    QTest::newRow("comment mentioning OBJID")
        << QStringList{"COMMENTS", "see OBJID list", "!COMMENTS"}
        << QStringList{"JID list has parent S"};
    QTest::newRow("short parent line")
        << QStringList{"OBJID A", "PARENTID"} << QStringList{"A has parent "};
}

void TestParentScan::parentLines()
{
    QFETCH(QStringList, themeList);
    QFETCH(QStringList, objectList);
    ThemeWorkspace workspace;
    SetLines(workspace.ThemeLines, themeList);
    RecordingHost host;
    ThemeCommands(workspace, host).ScanParents();
    QCOMPARE(LinesOf(workspace.ParentLines), objectList);
    QCOMPARE(host.processEventsCalls, themeList.size());
    QCOMPARE(LinesOf(workspace.ThemeLines), themeList);
}

void TestParentScan::identifierLineAtTheEndFails()
{
    ThemeWorkspace workspace;
    SetLines(workspace.ThemeLines, {"OBJID A", "PARENTID 0", "OBJID B"});
    RecordingHost host;
    try {
        ThemeCommands(workspace, host).ScanParents();
        QFAIL("no error");
    } catch (const EListError &error) {
        QCOMPARE(QByteArray(error.what()), QByteArray("List index out of bounds (3)"));
    }
    QCOMPARE(LinesOf(workspace.ParentLines), QStringList{"A has parent  0"});
}

QTEST_APPLESS_MAIN(TestParentScan)
#include "tst_parentscan.moc"
