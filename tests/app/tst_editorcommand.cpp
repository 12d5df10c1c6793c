#include "app/desktop/EditorCommand.h"
#include "app/desktop/TextEditor.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// How an editor's command line becomes a program and its arguments: never through a shell.
class TestEditorCommand : public QObject
{
    Q_OBJECT

private slots:
    void settingsCommand_data();
    void settingsCommand();
    void desktopExecLine_data();
    void desktopExecLine();
    void execLineOfAnEntry();
    void firstInstalledEditorIsTaken();
};

void TestEditorCommand::settingsCommand_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("line option") << "kate --line %l %f"
                                 << "/t/a.INI" << QStringList{"kate", "--line", "12", "/t/a.INI"};
    QTest::newRow("joined in one word")
        << "code --goto %f:%l"
        << "/t/a b.INI" << QStringList{"code", "--goto", "/t/a b.INI:12"};
    // A command without %f still gets the file, as its last argument.
    QTest::newRow("file appended when not named")
        << "mousepad"
        << "/t/a.INI" << QStringList{"mousepad", "/t/a.INI"};
    // Blanks, quotes and shell signs in the file name reach the program unchanged. Filling the
    // name in before splitting the command would break it apart at its blanks.
    QTest::newRow("a file name stays one argument")
        << "gedit +%l %f"
        << "/t/x; rm -rf ~ \"$(id)\" 'q'.INI"
        << QStringList{"gedit", "+12", "/t/x; rm -rf ~ \"$(id)\" 'q'.INI"};
    QTest::newRow("quoted program with blanks")
        << "\"/opt/My Editor/edit\" -n%l \"%f\""
        << "/t/a.INI" << QStringList{"/opt/My Editor/edit", "-n12", "/t/a.INI"};
    // 100%% gives 100%, while the %l inside the file name stays, because text put in for a code is
    // not searched for codes again.
    QTest::newRow("escapes and a percent sign")
        << "ed\\ it --mark 100%% %f"
        << "/t/%l.INI" << QStringList{"ed it", "--mark", "100%", "/t/%l.INI"};
    // A blank command gives an empty list: the file is not appended when there is no program to
    // take it.
    QTest::newRow("nothing") << "   "
                             << "/t/a.INI" << QStringList();
}

void TestEditorCommand::settingsCommand()
{
    QFETCH(QString, command);
    QFETCH(QString, file);
    QFETCH(QStringList, arguments);
    QCOMPARE(EditorCommand::Arguments(command, file, 12), arguments);
}

void TestEditorCommand::desktopExecLine_data()
{
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QStringList>("arguments");
    // %U asks for a URL, so the blank in "/t/a b.INI" becomes %20. %F in the next row gives the
    // plain path.
    QTest::newRow("file code") << "gedit %U" << QStringList{"gedit", "file:///t/a%20b.INI"};
    QTest::newRow("path code, other codes dropped")
        << "mousepad --icon %i %F %c" << QStringList{"mousepad", "--icon", "/t/a b.INI"};
    QTest::newRow("no code: the file is appended") << "xed" << QStringList{"xed", "/t/a b.INI"};
    // Two layers of escapes are undone here. The C++ literal leaves two backslashes before each
    // inner quote; the first layer makes them one, and the second turns that backslash and the
    // quote into a plain quote.
    QTest::newRow("quoted program and escapes")
        << "\"/opt/an editor/run\" --title \"say \\\\\"hi\\\\\"\" %f"
        << QStringList{"/opt/an editor/run", "--title", "say \"hi\"", "/t/a b.INI"};
    QTest::newRow("percent sign") << "tool --ratio 50%% %f"
                                  << QStringList{"tool", "--ratio", "50%", "/t/a b.INI"};
}

void TestEditorCommand::desktopExecLine()
{
    QFETCH(QString, exec);
    QFETCH(QStringList, arguments);
    QCOMPARE(EditorCommand::DesktopExecArguments(exec, "/t/a b.INI"), arguments);
}

void TestEditorCommand::execLineOfAnEntry()
{
    QTemporaryDir dir;
    const QString entry = dir.filePath("editor.desktop");
    // Two groups carry an Exec line; the one under [Desktop Entry] must be taken, not that of the
    // action.
    WriteFileBytes(entry, "[Desktop Entry]\nName=Editor\nExec=edit --new %F\n\n"
                          "[Desktop Action Window]\nExec=edit --window\n");
    QCOMPARE(EditorCommand::DesktopExecOf(entry), QString("edit --new %F"));
    // An entry that does not exist gives an empty string, not an error.
    QCOMPARE(EditorCommand::DesktopExecOf(dir.filePath("none.desktop")), QString());
}

// With nothing set, the first editor of the list that is installed; a stored command wins.
void TestEditorCommand::firstInstalledEditorIsTaken()
{
    QTemporaryDir bin;
    const QByteArray path = qgetenv("PATH");
    // PATH now names only the empty temporary folder, so an editor installed on the machine cannot
    // change the result.
    qputenv("PATH", bin.path().toLocal8Bit());
    const TextEditor editor(bin.filePath("settings.ini"));
    QCOMPARE(editor.Command(), QString());
    // xed is written first, yet mousepad is expected: the order of the editor list decides, not
    // the order of installing.
    for (const char *name : {"xed", "mousepad"}) {
        WriteFileBytes(bin.filePath(name), "#!/bin/sh\n");
        QFile::setPermissions(bin.filePath(name), QFile::ReadOwner | QFile::ExeOwner);
    }
    QCOMPARE(editor.Command(), QString("mousepad --line %l %f"));
    editor.StoreCommand("xed +%l %f");
    QCOMPARE(editor.Command(), QString("xed +%l %f"));
    // Storing nothing but blanks clears the stored command.
    editor.StoreCommand("  ");
    QCOMPARE(editor.StoredCommand(), QString());
    // The environment belongs to the whole process, so the old value is put back.
    qputenv("PATH", path);
}

QTEST_MAIN(TestEditorCommand)
#include "tst_editorcommand.moc"
