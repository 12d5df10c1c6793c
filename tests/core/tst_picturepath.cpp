/*
 * Checks how picture names as a theme writes them, with backslashes, any letter case and
 * Windows-1252 letters, are matched to files on disk, and which file name an entry's text gives
 * for preview and for editing. The path tests build real folders in a temporary directory with
 * MakeLayout and ask a PicturePathResolver for the location. Most run once per lookup kind, as
 * both must agree; one test covers the intended difference, that listings are remembered. The rows
 * with case twins need a file system that tells letter case apart.
 */
#include "core/analysis/ImageEntry.h"
#include "core/text/PicturePath.h"

#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>

using namespace vl;

// Makes the enum usable as a column type in the test tables; the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(vl::PictureFound)

namespace {

// Both ways of looking a path up must give the same answers.
const PicturePathResolver::Lookup kLookups[] = {PicturePathResolver::Lookup::Stat,
                                                PicturePathResolver::Lookup::Listings};

// Makes the files and folders (ending in "/") of layout under root, names taken as bytes.
void MakeLayout(const std::string &root, const QByteArrayList &layout)
{
    for (const QByteArray &entry : layout) {
        const std::string path = root + "/" + entry.toStdString();
        if (entry.endsWith('/')) {
            // Also makes folders that stay empty, which a file entry alone could not express.
            std::filesystem::create_directories(path);
            continue;
        }
        // Opening a file for writing does not create its folders, so they come first.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // anything looks for it.
        std::ofstream(path) << "picture";
    }
}

} // namespace

class TestPicturePath : public QObject
{
    Q_OBJECT

private slots:
    void resolvesComponentByComponent_data();
    void resolvesComponentByComponent();
    void followsSymbolicLinks();
    void listingsAreKeptForTheResolversLife();
    void caseFreeKey_data();
    void caseFreeKey();
    void entryRules_data();
    void entryRules();
};

void TestPicturePath::resolvesComponentByComponent_data()
{
    QTest::addColumn<QByteArrayList>("layout");
    QTest::addColumn<QByteArray>("name"); // as the theme writes it
    QTest::addColumn<QByteArray>("path"); // found, relative to the theme folder
    QTest::addColumn<PictureFound>("found");
    // AsWritten means the name matched once its backslashes were turned; ByResolution means that
    // case or encoding had to be bridged.
    const auto as = PictureFound::AsWritten;
    const auto resolved = PictureFound::ByResolution;
    const auto missing = PictureFound::Not;
    QTest::newRow("exact") << QByteArrayList{"a.bmp"} << QByteArray("a.bmp") << QByteArray("a.bmp")
                           << as;
    QTest::newRow("exact with backslash")
        << QByteArrayList{"parts/hour.bmp"} << QByteArray("parts\\hour.bmp")
        << QByteArray("parts/hour.bmp") << as;
    QTest::newRow("other case in every component")
        << QByteArrayList{"parts/hour.bmp"} << QByteArray("Parts\\Hour.BMP")
        << QByteArray("parts/hour.bmp") << resolved;
    QTest::newRow("other case in the folder only")
        << QByteArrayList{"PARTS/hour.bmp"} << QByteArray("parts\\hour.bmp")
        << QByteArray("PARTS/hour.bmp") << resolved;
    // Byte E9 is the Windows-1252 e acute, stored on disk as the two bytes C3 A9. The raw names
    // differ, so this counts as found by resolution.
    QTest::newRow("Windows-1252 name, UTF-8 on disk")
        << QByteArrayList{"Caf\xc3\xa9.bmp"} << QByteArray("Caf\xe9.bmp")
        << QByteArray("Caf\xc3\xa9.bmp") << resolved;
    QTest::newRow("Windows-1252 letter in another case")
        << QByteArrayList{"caf\xc3\xa9.bmp"} << QByteArray("CAF\xc9.BMP")
        << QByteArray("caf\xc3\xa9.bmp") << resolved;
    // Byte 8C is the capital OE ligature, which Latin-1 lacks; it must be decoded and then folded
    // to match the small one on disk.
    QTest::newRow("Windows-1252 letter beyond Latin-1")
        << QByteArrayList{"\xc5\x93uvre/x.bmp"} << QByteArray("\x8cUVRE\\x.bmp")
        << QByteArray("\xc5\x93uvre/x.bmp") << resolved;
    QTest::newRow("case twins: the exact one")
        << QByteArrayList{"Hour.bmp", "hour.bmp", "HOUR.bmp"} << QByteArray("hour.bmp")
        << QByteArray("hour.bmp") << as;
    // No twin is exact, so order decides: "H" (72) comes before "h" (104), then "O" (79) before
    // "o" (111), which leaves "HOUR.bmp". The order of creation has no say.
    QTest::newRow("case twins: the first in code-point order")
        << QByteArrayList{"hour.bmp", "Hour.bmp", "HOUR.bmp"} << QByteArray("hOUR.bmp")
        << QByteArray("HOUR.bmp") << resolved;
    // "PARTS" sorts before "Parts" and is chosen for good: the search does not go back to the
    // other folder when the picture is not there. A miss reports the path as written.
    QTest::newRow("folder twins: the first in code-point order, whatever it holds")
        << QByteArrayList{"PARTS/other.bmp", "Parts/hour.bmp"} << QByteArray("parts\\hour.bmp")
        << QByteArray("parts/hour.bmp") << missing;
    QTest::newRow("missing") << QByteArrayList{"a.bmp"} << QByteArray("b.bmp")
                             << QByteArray("b.bmp") << missing;
    // The folder was matched, yet the path keeps the theme's "Parts", so a miss never returns a
    // half-corrected path.
    QTest::newRow("missing in a folder found by case")
        << QByteArrayList{"parts/hour.bmp"} << QByteArray("Parts\\minute.bmp")
        << QByteArray("Parts/minute.bmp") << missing;
    QTest::newRow("a file where a folder is expected")
        << QByteArrayList{"parts", "PARTS2/"} << QByteArray("Parts\\hour.bmp")
        << QByteArray("Parts/hour.bmp") << missing;
    // The file "Parts" sorts first but cannot hold anything, so it is passed over and the folder
    // "parts" is used.
    QTest::newRow("a file where a folder is expected, a folder twin holds it")
        << QByteArrayList{"Parts", "parts/hour.bmp"} << QByteArray("PARTS\\hour.bmp")
        << QByteArray("parts/hour.bmp") << resolved;
    // These are the Greek small and capital alpha. Folding covers the letters of Windows-1252, so
    // the pair stays different.
    QTest::newRow("other letters are not folded")
        << QByteArrayList{"\xce\xb1.bmp"} << QByteArray("\xce\x91.bmp")
        << QByteArray("\xce\x91.bmp") << missing;
    QTest::newRow("a folder's own links")
        << QByteArrayList{"parts/x.bmp", "a.bmp"} << QByteArray("parts\\..\\.\\a.bmp")
        << QByteArray("parts/.././a.bmp") << as;
    // The parent link is not cancelled against the name before it; a missing folder fails the path
    // even though a.bmp exists.
    QTest::newRow("the parent link of a missing folder")
        << QByteArrayList{"a.bmp"} << QByteArray("nothing\\..\\a.bmp")
        << QByteArray("nothing/../a.bmp") << missing;
    // Both separators stay in the path; the file system reads them as one.
    QTest::newRow("doubled separator")
        << QByteArrayList{"parts/hour.bmp"} << QByteArray("parts\\\\hour.bmp")
        << QByteArray("parts//hour.bmp") << as;
    // Existence is enough for the last component, so a folder counts as found too.
    QTest::newRow("a folder named like the picture")
        << QByteArrayList{"a.bmp/"} << QByteArray("a.bmp") << QByteArray("a.bmp") << as;
    // A component that fails is not skipped, so the picture beside the file is not taken instead.
    QTest::newRow("a file named like the folder, the picture beside it")
        << QByteArrayList{"parts", "hour.bmp"} << QByteArray("parts\\hour.bmp")
        << QByteArray("parts/hour.bmp") << missing;
}

void TestPicturePath::resolvesComponentByComponent()
{
    QFETCH(QByteArrayList, layout);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, path);
    QFETCH(PictureFound, found);
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    MakeLayout(root, layout);
    for (const PicturePathResolver::Lookup lookup : kLookups) {
        // A new resolver for each kind, so that no remembered listing carries over.
        PicturePathResolver resolver(lookup);
        const PictureLocation location = resolver.Locate(root, name.toStdString());
        QCOMPARE(location.found, found);
        QCOMPARE(QByteArray::fromStdString(location.path),
                 QByteArray::fromStdString(root + "/") + path);
        QByteArray written = name;
        written.replace('\\', '/');
        // The written path is the same for hits and misses: just the separators are changed.
        QCOMPARE(QByteArray::fromStdString(location.written),
                 QByteArray::fromStdString(root + "/") + written);
    }
}

void TestPicturePath::followsSymbolicLinks()
{
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    MakeLayout(root, {"real/hour.bmp"});
    std::filesystem::create_directory_symlink(root + "/real", root + "/Parts");
    // The target is never created, which leaves a link that leads nowhere.
    std::filesystem::create_symlink(root + "/nowhere.bmp", root + "/Broken.bmp");
    std::filesystem::create_symlink(root + "/real/hour.bmp", root + "/Linked.bmp");
    for (const PicturePathResolver::Lookup lookup : kLookups) {
        PicturePathResolver resolver(lookup);
        const PictureLocation linked = resolver.Locate(root, "parts\\HOUR.bmp");
        QCOMPARE(linked.found, PictureFound::ByResolution);
        // The path goes through the link under its own name "Parts", not under the target's
        // "real".
        QCOMPARE(linked.path, root + "/Parts/hour.bmp");
        QCOMPARE(resolver.Locate(root, "Parts\\hour.bmp").found, PictureFound::AsWritten);
        QCOMPARE(resolver.Locate(root, "Linked.bmp").found, PictureFound::AsWritten);
        // The name matches the link by case, but a link without a target counts as missing.
        QCOMPARE(resolver.Locate(root, "broken.bmp").found, PictureFound::Not);
        QCOMPARE(resolver.Locate(root, "Broken.bmp").found, PictureFound::Not);
    }
}

// The report's resolver reads each folder once; the window's sees files added meanwhile.
void TestPicturePath::listingsAreKeptForTheResolversLife()
{
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    MakeLayout(root, {"a.bmp"});
    PicturePathResolver listed(PicturePathResolver::Lookup::Listings);
    PicturePathResolver statted;
    // This first call is what makes the resolver read the folder while b.bmp is still absent;
    // without it the later check would prove nothing.
    QCOMPARE(listed.Locate(root, "b.bmp").found, PictureFound::Not);
    QCOMPARE(statted.Locate(root, "b.bmp").found, PictureFound::Not);
    MakeLayout(root, {"b.bmp"});
    // The remembered listing still answers, while the other resolver below asks the disk again.
    QCOMPARE(listed.Locate(root, "b.bmp").found, PictureFound::Not);
    QCOMPARE(statted.Locate(root, "b.bmp").found, PictureFound::AsWritten);
    // A new resolver reads the folder again.
    QCOMPARE(PicturePathResolver(PicturePathResolver::Lookup::Listings).Locate(root, "b.bmp").found,
             PictureFound::AsWritten);
}

void TestPicturePath::caseFreeKey_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("ASCII") << QByteArray("Hour.BMP") << QByteArray("hour.bmp") << true;
    // The first name is valid UTF-8 and the second is not, so it is read as Windows-1252; both
    // give the same letters once case is dropped.
    QTest::newRow("UTF-8 against Windows-1252")
        << QByteArray("\xc3\x89t\xc3\xa9") << QByteArray("\xe9T\xc9") << true;
    QTest::newRow("S caron") << QByteArray("\x8a") << QByteArray("\x9a") << true;
    // The two cases lie far apart, 9F and FF, so no fixed distance between capital and small
    // letters would do.
    QTest::newRow("Y diaeresis") << QByteArray("\x9f") << QByteArray("\xff") << true;
    QTest::newRow("different letters") << QByteArray("a") << QByteArray("b") << false;
}

void TestPicturePath::caseFreeKey()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QTEST(CaseFreeKey(a.toStdString()) == CaseFreeKey(b.toStdString()), "same");
}

void TestPicturePath::entryRules_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("previewed"); // "-": not previewed
    QTest::addColumn<QByteArray>("edited");    // "-": not opened
    QTest::newRow("bitmap entry") << QByteArray("IMAGEFILE a.bmp") << QByteArray("a.bmp")
                                  << QByteArray("a.bmp");
    // "bmp" is matched in small letters only, so neither rule accepts this entry.
    QTest::newRow("capital BMP") << QByteArray("IMAGEFILE Parts\\Hour.BMP") << QByteArray("-")
                                 << QByteArray("-");
    // Editing accepts "bmp" anywhere in the text and takes the name from the eleventh character,
    // here the last of the three blanks. Preview does not count a "bmp" standing before the name.
    QTest::newRow("bmp only in the keyword's place")
        << QByteArray("IMAGEbmp   x.ico") << QByteArray("-") << QByteArray(" x.ico");
    QTest::newRow("icon in a bmp folder") << QByteArray("IMAGEFILE bmp\\a.ico")
                                          << QByteArray("bmp\\a.ico") << QByteArray("bmp\\a.ico");
    // Editing does not ask for the keyword: the eleventh character is the blank before "a.bmp)",
    // and the closing bracket stays in the name.
    QTest::newRow("object node mentioning a bitmap")
        << QByteArray("Clock (see a.bmp)") << QByteArray("-") << QByteArray(" a.bmp)");
}

void TestPicturePath::entryRules()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, previewed);
    QFETCH(QByteArray, edited);
    // Shows an absent name as "-", so that it differs from a name that is present but empty.
    const auto shown = [](const std::optional<std::string> &name) {
        return name ? QByteArray::fromStdString(*name) : QByteArray("-");
    };
    QCOMPARE(shown(PreviewedFileName(text.toStdString())), previewed);
    QCOMPARE(shown(EditedFileName(text.toStdString())), edited);
}

QTEST_GUILESS_MAIN(TestPicturePath)
#include "tst_picturepath.moc"
