/*
 * Checks how the current theme folder is derived from a value kept in an ini file laid out like a
 * registry export. A lookup reads the default value of one key, cuts off its last 15 characters
 * and appends "/CurrentTheme"; a missing key is written to the file with an empty value. Each test
 * works on a settings file of its own inside a temporary directory, so what one lookup writes
 * cannot reach another.
 */
#include "app/desktop/ThemeFolderLookup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestThemeFolderLookup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void themeDirFromStoredValue_data();
    void themeDirFromStoredValue();
    void missingKeyIsCreatedEmpty_data();
    void missingKeyIsCreatedEmpty();
    void valueThatIsNoTextFails();
    void defaultPathFollowsConfigLocation();

private:
    QString WriteSettings(const QByteArray &content);
    QTemporaryDir dir_;
    int written_ = 0;
};

void TestThemeFolderLookup::initTestCase()
{
    QVERIFY(dir_.isValid());
}

// The counter gives each call a new file name, so rows do not see each other's content. An empty
// path is returned if the file cannot be opened.
QString TestThemeFolderLookup::WriteSettings(const QByteArray &content)
{
    const QString path = dir_.filePath(QStringLiteral("registry-%1.ini").arg(++written_));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(content);
    return path;
}

void TestThemeFolderLookup::themeDirFromStoredValue_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("themeDir");
    const QByteArray key = "[HKEY_CLASSES_ROOT\\VLPackFile\\DefaultIcon]\n";
    // "/VLPack.exe,001" is 15 characters, the separator and 14 more, so "/opt/vantelle" remains. A
    // value of 15 characters or fewer leaves nothing, and the result is "/CurrentTheme" alone.
    QTest::newRow("folder, separator and 14 more") << key + "@=/opt/vantelle/VLPack.exe,001\n"
                                                   << "/opt/vantelle/CurrentTheme";
    QTest::newRow("exactly 15 characters") << key + "@=123456789012345\n"
                                           << "/CurrentTheme";
    QTest::newRow("fewer than 15") << key + "@=short\n"
                                   << "/CurrentTheme";
    QTest::newRow("empty value") << key + "@=\n"
                                 << "/CurrentTheme";
    // The blank after the last separator counts: with the 13 characters behind it and the
    // separator it makes up the 15 that are cut off.
    QTest::newRow("quoted keeps blanks") << key + "@=\"/srv/my themes/ 123456789abcd\"\n"
                                         << "/srv/my themes/CurrentTheme";
    QTest::newRow("comma stays text") << key + "@=/a/b,c/d.exe,12345678\n"
                                      << "/a/b,c/CurrentTheme";
    // Both the section and the key "@" have to match; blanks around the equals sign do not matter.
    QTest::newRow("other sections and keys ignored")
        << "[HKEY_CLASSES_ROOT\\Other]\n@=/wrong/xxxxxxxxxxxxxxx\n" + key +
               "; a comment\nName=/also/wrong\n@ = /right/VLPack.exe,001\n"
        << "/right/CurrentTheme";
    QTest::newRow("letter case of the key ignored")
        << QByteArray("[hkey_classes_root\\vlpackfile\\defaulticon]\r\n@=/x/VLPack.exe,001\r\n")
        << "/x/CurrentTheme";
}

void TestThemeFolderLookup::themeDirFromStoredValue()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, themeDir);
    const ThemeFolderLookup lookup(WriteSettings(settings));
    QCOMPARE(QDir::fromNativeSeparators(lookup.Lookup()), themeDir);
}

void TestThemeFolderLookup::missingKeyIsCreatedEmpty_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::newRow("no file, no folder") << false;
    QTest::newRow("file without the key") << true;
}

void TestThemeFolderLookup::missingKeyIsCreatedEmpty()
{
    QFETCH(bool, fileExists);
    // The second path lies in folders that do not exist yet, so the lookup has to create them
    // along with the file.
    const QString path = fileExists ? WriteSettings("[Elsewhere]\n@=x\n")
                                    : dir_.filePath(QStringLiteral("new/Vantelle/registry.ini"));
    const ThemeFolderLookup lookup(path);
    QCOMPARE(QDir::fromNativeSeparators(lookup.Lookup()), QString("/CurrentTheme"));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    QVERIFY(content.contains("[HKEY_CLASSES_ROOT\\VLPackFile\\DefaultIcon]\n"));
    // A file that was there before keeps its old content, and the new section comes after it.
    QCOMPARE(content.startsWith("[Elsewhere]"), fileExists);
    // Created once: a second lookup finds the key.
    QCOMPARE(lookup.ReadValue(), QString());
    // The first readAll() left the position at the end, so it has to go back before the content is
    // compared again.
    file.seek(0);
    QCOMPARE(file.readAll(), content);
}

void TestThemeFolderLookup::valueThatIsNoTextFails()
{
    // A dword is a number, and the lookup throws for it where an empty text would have been
    // accepted.
    const ThemeFolderLookup lookup(
        WriteSettings("[HKEY_CLASSES_ROOT\\VLPackFile\\DefaultIcon]\n@=dword:00000001\n"));
    QVERIFY_THROWS_EXCEPTION(ERegistryValueNotText, lookup.Lookup());
}

void TestThemeFolderLookup::defaultPathFollowsConfigLocation()
{
    // The default path is worked out when asked for, so setting the variable just before the call
    // is enough.
    qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit());
    QCOMPARE(ThemeFolderLookup::DefaultSettingsPath(),
             dir_.filePath(QStringLiteral("Vantelle/registry.ini")));
}

QTEST_GUILESS_MAIN(TestThemeFolderLookup)
#include "tst_themefolderlookup.moc"
