/*
 * Tests the batch run that writes a theme's outline. Most tests call RunBatch in this process with
 * string streams in place of the standard ones, while the last starts the built program from a
 * shell, where real output devices, pipes and process limits come into play. Each test takes its
 * rows from the matching _data function. Besides exit code and messages, the checks look at what
 * must stay as it was after a failure: the theme, an older output file and the folder around it.
 * Rows that need rights the test process lacks are skipped.
 */
#include "app/cli/BatchMode.h"
#include "support/ImmutableFolder.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"
#include "support/ThemeGenerator.h"
#include "support/ThemeSnippets.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <future>
#include <optional>
#include <sched.h>
#include <sstream>

namespace {

std::string WorkedExample()
{
    return fixturePath("core/worked-example.INI").toStdString();
}

// The outline expected for the worked example, compared byte for byte, so the CRLF line ends and
// the blank after Hand belong to it.
const QByteArray kOutline = "Theme\r\n Clock (shows the time)\r\n  Hand \r\n";
// The same outline with properties switched on: each image entry follows its object, indented one
// blank deeper.
const QByteArray kOutlineWithImages = "Theme\r\n Clock (shows the time)\r\n  IMAGEFILE "
                                      "clock.bmp\r\n  Hand \r\n   IMAGEFILE hand.bmp\r\n";

// Mode 0640, which differs from the usual 0644 of a new file, so a replacement that lost the
// permissions would show. QFile::permissions reports the current user's rights beside the owner's,
// hence both sets are listed for the exact comparison.
const QFileDevice::Permissions kKeptPermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadUser | QFileDevice::WriteUser |
                                                  QFileDevice::ReadGroup;

// A file system of a few pages, mounted while this lives.
class SmallFileSystem
{
public:
    explicit SmallFileSystem(const QString &folder) : folder_(QFile::encodeName(folder))
    {
        // The mount point has to exist before the mount. A refused mount leaves mounted_ false,
        // which the test turns into a skip.
        QDir().mkpath(folder);
        mounted_ = ::mount("vltest", folder_.constData(), "tmpfs", 0, "size=16k") == 0;
    }
    // A copy would unmount the same folder a second time.
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;
    ~SmallFileSystem()
    {
        // The lazy unmount succeeds even if a file in there is still open.
        if (mounted_)
            ::umount2(folder_.constData(), MNT_DETACH);
    }
    bool IsMounted() const { return mounted_; }
    // Takes every byte that is left.
    void Fill() const
    {
        QFile filler(QFile::decodeName(folder_) + "/filler");
        if (filler.open(QIODevice::WriteOnly)) {
            const QByteArray block(512, 'f');
            // The flush after each block sends it to the file system at once instead of leaving it
            // in QFile's buffer; the first short write or failed flush ends the loop.
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
    }

private:
    QByteArray folder_;
    bool mounted_ = false;
};

// Reads a named pipe to its end on a thread of its own, as a waiting reader would.
std::future<QByteArray> ReadPipe(const QString &path)
{
    // Must be a real thread: opening a pipe for writing waits for a reader, and a deferred task
    // would not open it before get is called.
    return std::async(std::launch::async, [path] { return ReadFileBytes(path); });
}

// What kind of node path is itself (a link is a link), 0 when there is none.
unsigned NodeKind(const QString &path)
{
    struct stat info = {};
    // The mask drops the permission bits, so results compare directly with S_IFREG and its like.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

} // namespace

class TestBatchMode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writesOutline_data();
    void writesOutline();
    void errorWritesNothing_data();
    void errorWritesNothing();
    void outputTargets_data();
    void outputTargets();
    void standardOutputAndProcessLimits_data();
    void standardOutputAndProcessLimits();

private:
    // Set by initTestCase before the tests run. While it is false a mount could spread beyond this
    // process, so the row that needs one is skipped.
    bool privateMounts_ = false;
};

void TestBatchMode::writesOutline_data()
{
    QTest::addColumn<bool>("properties");
    QTest::addColumn<bool>("toFile");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("outline to standard output") << false << false << kOutline;
    QTest::newRow("outline replaces a file") << false << true << kOutline;
    QTest::newRow("with image entries to standard output") << true << false << kOutlineWithImages;
    QTest::newRow("with image entries to a file") << true << true << kOutlineWithImages;
}

void TestBatchMode::writesOutline()
{
    QFETCH(bool, properties);
    QFETCH(bool, toFile);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString output = dir.filePath("outline.txt");
    // Written for the standard output rows as well, where it shows that a file not named in the
    // options is left alone.
    WriteFileBytes(output, "an older and much longer outline\r\n");
    BatchOptions options;
    options.themePath = WorkedExample();
    options.properties = properties;
    if (toFile)
        options.outputPath = output.toStdString();
    std::ostringstream out, err;
    QCOMPARE(RunBatch(options, out, err), 0);
    QCOMPARE(err.str(), std::string());
    // The outline must arrive in exactly one place: the stream stays empty when a file is named,
    // and the file keeps its old text otherwise.
    QCOMPARE(QByteArray::fromStdString(out.str()), toFile ? QByteArray() : bytes);
    QCOMPARE(ReadFileBytes(output),
             toFile ? bytes : QByteArray("an older and much longer outline\r\n"));
}

void TestBatchMode::errorWritesNothing_data()
{
    QTest::addColumn<QByteArray>("theme");
    QTest::addColumn<bool>("properties");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("message");
    const QByteArray usual = ThemeObject("A", "0");
    // The empty theme tells the test to create no theme file at all.
    QTest::newRow("missing theme file") << QByteArray() << false << "outline.txt"
                                        << "Cannot open file ";
    // The index in this and the next two messages follows the number of lines added after the
    // usual object: one line gives 5, two give 6 and five give 9.
    QTest::newRow("identifier line at the end") << usual + "OBJID B\r\n"
                                                << false << "outline.txt"
                                                << "List index out of bounds (5)";
    QTest::newRow("comment scan past the end") << usual + "OBJID B\r\nPARENTID 0\r\n"
                                               << false << "outline.txt"
                                               << "List index out of bounds (6)";
    QTest::newRow("image lines past the end")
        << usual + "OBJID B\r\nPARENTID 0\r\nCOMMENTS\r\n!COMMENTS\r\nIMAGEFILE b.bmp\r\n"
        << true << ""
        << "List index out of bounds (9)";
    // The outline's parent folder does not exist, so the failure comes from creating the output
    // and not from the theme.
    QTest::newRow("output folder missing") << usual << false << "missing/outline.txt"
                                           << "Cannot create file ";
    // Twenty-two objects named X stand under parent 0, and a last X names X as its parent. Because
    // names are not unique, this small file is enough to push the outline over 64 MB.
    QByteArray duplicates;
    for (int i = 0; i < 22; ++i)
        duplicates += "OBJID X\r\nPARENTID 0\r\n";
    duplicates += "OBJID X\r\nPARENTID X\r\n!OBJECT\r\n";
    QTest::newRow("duplicate names past the memory budget")
        << duplicates << false << "outline.txt"
        << "The outline needs more than its memory budget of 64 MB; start vlanalyse with a "
           "larger --max-memory SIZE";
}

void TestBatchMode::errorWritesNothing()
{
    QFETCH(QByteArray, theme);
    QFETCH(bool, properties);
    QFETCH(QString, output);
    QFETCH(QString, message);
    QTemporaryDir dir;
    BatchOptions options;
    options.themePath = dir.filePath("theme.INI").toStdString();
    if (!theme.isEmpty())
        WriteFileBytes(dir.filePath("theme.INI"), theme);
    options.properties = properties;
    // That is 67108864 bytes, the 64 MB named in the message of the duplicates row.
    options.maxMemory = 64 << 20;
    const QString existing = dir.filePath("outline.txt");
    // Gives a run that fails late something to damage: had the output been emptied before the
    // error, the old text would be gone.
    WriteFileBytes(existing, "previous\r\n");
    if (!output.isEmpty())
        options.outputPath = dir.filePath(output).toStdString();
    std::ostringstream out, err;
    QCOMPARE(RunBatch(options, out, err), 1);
    // Only the beginning is compared, since some messages go on with a path and the system's
    // reason.
    QVERIFY2(QString::fromStdString(err.str()).startsWith(message), err.str().c_str());
    QVERIFY(err.str().ends_with('\n'));
    QCOMPARE(out.str(), std::string());
    QCOMPARE(ReadFileBytes(existing), QByteArray("previous\r\n"));
    // The older outline plus the theme, if one was written. Hidden files are counted too, so a
    // leftover temporary file raises the number.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(),
             theme.isEmpty() ? 1 : 2);
}

// Moves the process into a mount namespace of its own, then marks all mounts there private, so
// that later mounts do not propagate outside. The order matters: the second call would otherwise
// change the system's own mounts. When unshare is refused, the && skips it and the flag stays
// false.
void TestBatchMode::initTestCase()
{
    // A file system mounted by a test stays the test's own and goes with it.
    privateMounts_ = ::unshare(CLONE_NEWNS) == 0 &&
                     ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

void TestBatchMode::outputTargets_data()
{
    // What --output names, whether the outline gets there, and the error otherwise (%1 the
    // output path).
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("error");
    QTest::newRow("new file") << "new" << true << "";
    QTest::newRow("existing file") << "existing" << true << "";
    QTest::newRow("link to a file") << "link" << true << "";
    QTest::newRow("named pipe with a reader") << "pipe" << true << "";
    QTest::newRow("named pipe whose reader leaves")
        << "pipe reader leaves" << false << "Cannot write file %1: Broken pipe";
    QTest::newRow("character device") << "device" << true << "";
    QTest::newRow("folder") << "folder" << false << "Cannot create file %1: Is a directory";
    // This row and the next two reach one and the same file by its path, through a symbolic link
    // and by a relative path. Comparing the paths as text would catch only the first.
    QTest::newRow("theme by its own name")
        << "theme" << false << "Cannot write file %1: it is the theme file itself";
    QTest::newRow("theme through a link")
        << "theme link" << false << "Cannot write file %1: it is the theme file itself";
    QTest::newRow("theme through ./")
        << "theme dot" << false << "Cannot write file %1: it is the theme file itself";
    QTest::newRow("device that is full")
        << "full device" << false << "Cannot write file %1: No space left on device";
    QTest::newRow("full file system")
        << "full file system" << false << "Cannot write file %1: No space left on device";
    // The message breaks off after the colon because the system's reason depends on how the folder
    // was closed to writing, which differs for the superuser.
    QTest::newRow("folder without write permission")
        << "read-only folder" << false << "Cannot create file %1: ";
}

// Builds the node that the row names, records its kind and content, runs the batch and compares
// afterwards. Setup steps that need special rights skip the row when they fail.
void TestBatchMode::outputTargets()
{
    QFETCH(QString, target);
    QFETCH(bool, written);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString theme = dir.filePath("theme.INI");
    QVERIFY(QFile::copy(QString::fromStdString(WorkedExample()), theme));
    QString output = dir.filePath("outline.txt");
    const QByteArray previous = "an older and much longer outline\r\n";
    // Declared after dir and therefore destroyed before it, so the file system is unmounted by the
    // time the temporary folder is deleted, also when a check returns early.
    std::optional<SmallFileSystem> small;
    std::optional<ImmutableFolder> immutable;
    std::future<QByteArray> reader;
    // Relative outputs are taken from the theme's folder.
    const QString workingFolder = QDir::currentPath();
    // A guard is needed because QVERIFY, QCOMPARE and QSKIP leave the function at once; the later
    // tests would otherwise start in a deleted folder.
    const auto restoreWorkingFolder = qScopeGuard([&] { QDir::setCurrent(workingFolder); });
    QVERIFY(QDir::setCurrent(dir.path()));

    if (target == "existing" || target == "link") {
        WriteFileBytes(output, previous);
        QVERIFY(QFile::setPermissions(output, kKeptPermissions));
        if (target == "link") {
            QVERIFY(QFile::link(output, dir.filePath("link.txt")));
            // From here on the run and the checks go through the link, while the old text and
            // permissions belong to the file behind it.
            output = dir.filePath("link.txt");
        }
    } else if (target == "pipe") {
        QCOMPARE(::mkfifo(QFile::encodeName(output).constData(), 0600), 0);
        reader = ReadPipe(output);
    } else if (target == "pipe reader leaves") {
        // An outline larger than a pipe holds, so that the writer is still writing.
        WriteFileBytes(theme, QByteArray::fromStdString(ThemeGenerator::GenerateChains(400)));
        QCOMPARE(::mkfifo(QFile::encodeName(output).constData(), 0600), 0);
        // Takes one byte and closes the pipe when the lambda returns, which makes the writer's
        // next write fail.
        reader = std::async(std::launch::async, [output] {
            QFile pipe(output);
            return pipe.open(QIODevice::ReadOnly) ? pipe.read(1) : QByteArray();
        });
    } else if (target == "device") {
        output = MakeCharacterDevice(dir.path(), "null", 3);
        // An empty path means that no device node could be made.
        if (output.isEmpty())
            QSKIP("devices cannot be made here");
    } else if (target == "full device") {
        output = FullDevice(dir.path());
    } else if (target == "folder") {
        output = dir.path();
    } else if (target == "theme") {
        output = theme;
    } else if (target == "theme link") {
        QVERIFY(QFile::link(theme, dir.filePath("link.INI")));
        output = dir.filePath("link.INI");
    } else if (target == "theme dot") {
        output = "./theme.INI";
    } else if (target == "full file system") {
        if (!privateMounts_)
            QSKIP("no file system can be mounted here");
        small.emplace(dir.filePath("small"));
        if (!small->IsMounted())
            QSKIP("no file system can be mounted here");
        output = dir.filePath("small/outline.txt");
        // Has to come before Fill, while there is still room for the old text.
        WriteFileBytes(output, previous);
        small->Fill();
    } else if (target == "read-only folder") {
        WriteFileBytes(output, previous);
        // Permission bits do not stop the superuser, so an immutable folder takes their place. In
        // both cases the old file itself could still be written; what the folder refuses is a new
        // entry, hence the expected "Cannot create".
        if (::geteuid() == 0) {
            immutable.emplace(dir.path());
            if (!immutable->IsSet())
                QSKIP("the superuser writes anywhere, and no folder can be made immutable here");
        } else {
            QVERIFY(
                QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
    }
    // Read after the setup, because one of the pipe rows replaces the theme with a generated one.
    const QByteArray themeBytes = ReadFileBytes(theme);
    const unsigned kindBefore = NodeKind(output);
    // Only a regular file is read: reading a pipe here would wait for a writer or take bytes meant
    // for the reader thread.
    const QByteArray before = S_ISREG(kindBefore) ? ReadFileBytes(output) : QByteArray();

    BatchOptions options;
    options.themePath = theme.toStdString();
    options.outputPath = output.toStdString();
    std::ostringstream out, err;
    const int exitCode = RunBatch(options, out, err);
    // A run that failed before opening the pipe leaves the reader thread blocked in its open, and
    // the future's destructor would wait for it. Opening the write end and closing it lets that
    // thread finish. With O_NONBLOCK the open fails at once if the reader has already gone.
    if (target.startsWith("pipe") && exitCode != 0) // a reader would wait for ever
        ::close(::open(QFile::encodeName(output).constData(), O_WRONLY | O_NONBLOCK));
    // The folder is made writable again before the first check, since a failing check returns and
    // the temporary folder could then not be deleted.
    immutable.reset();
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QCOMPARE(out.str(), std::string());
    QCOMPARE(ReadFileBytes(theme), themeBytes);
    // Nothing is ever replaced by a node of another kind: a link stays a link, a device a
    // device, a pipe a pipe.
    QCOMPARE(NodeKind(output), kindBefore == 0 && written ? unsigned(S_IFREG) : kindBefore);
    if (target == "pipe")
        QCOMPARE(reader.get(), kOutline);
    // The first byte did arrive, so the error came in the middle of writing and not on opening.
    if (target == "pipe reader leaves")
        QCOMPARE(reader.get(), QByteArray("T"));
    if (written) {
        QCOMPARE(exitCode, 0);
        QCOMPARE(err.str(), std::string());
        // The pipe's bytes were already taken by the reader above, and the device does not give
        // back what was written.
        if (target != "pipe" && target != "device")
            QCOMPARE(ReadFileBytes(output), kOutline);
        // A replaced file keeps its permissions.
        if (target == "existing" || target == "link")
            QCOMPARE(QFile::permissions(output), kKeptPermissions);
        return;
    }
    QCOMPARE(exitCode, 1);
    const QString message = QString::fromStdString(err.str());
    const QString expected = error.arg(output);
    // The size must exceed the prefix by more than the newline, so an empty reason fails the
    // check.
    if (expected.endsWith(": ")) // the reason is the system's own
        QVERIFY2(message.startsWith(expected) && message.size() > expected.size() + 1,
                 qPrintable(message));
    else
        QCOMPARE(message, expected + '\n');
    QCOMPARE(S_ISREG(kindBefore) ? ReadFileBytes(output) : QByteArray(), before);
    // Nothing left behind: no temporary file beside the target.
    const QStringList left =
        QDir(QFileInfo(output).absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    // The trailing dot matches names that continue after outline.txt, but not outline.txt itself.
    QCOMPARE(left.filter("outline.txt.").size(), 0);
}

void TestBatchMode::standardOutputAndProcessLimits_data()
{
    // A shell line that runs "$VL" (the program) on "$T" (a small theme), "$L" (a long one)
    // or "$X" (names that multiply past any budget); what the run prints on its error output
    // and whether it ends in failure.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("limited"); // under a process limit, which the sanitizers cannot take
    const QString noSpace = "Cannot write to standard output: No space left on device\n";
    // Every write to /dev/full fails with "No space left on device", so no disk has to be filled.
    QTest::newRow("batch to a full device")
        << R"("$VL" --batch "$T" > /dev/full)" << noSpace << false;
    QTest::newRow("report to a full device")
        << R"("$VL" --check "$T" > /dev/full)" << noSpace << false;
    // The shell closes descriptor 1 before the program starts, so the first write finds no open
    // file.
    QTest::newRow("standard output closed")
        << R"("$VL" --batch "$T" >&-)"
        << "Cannot write to standard output: Bad file descriptor\n"
        << false;
    // As any program in a pipe whose reader has had enough: no complaint.
    QTest::newRow("reader leaves early") << R"("$VL" --batch "$L" | head -c 10 > /dev/null; exit 1)"
                                         << "" << false;
    // Names the 4 GB asked for, even though the process limit of about 1 GB stops the run long
    // before that: a refused allocation has to be reported as the budget error.
    const QString overBudget = "The outline needs more than its memory budget of 4.0 GB; start "
                               "vlanalyse with a larger --max-memory SIZE";
    QTest::newRow("batch past the address space")
        << R"(ulimit -v 1000000; "$VL" --batch --max-memory 4G "$X")" << overBudget << true;
    QTest::newRow("batch with images past the address space")
        << R"(ulimit -v 1000000; "$VL" --batch --properties --max-memory 4G "$X")" << overBudget
        << true;
    QTest::newRow("report past the address space")
        << R"(ulimit -v 1000000; "$VL" --check --max-memory 4G "$X")" << overBudget << true;
    // The default budget is what the limit leaves: its error comes, not a failed allocation.
    QTest::newRow("default under an address-space limit")
        << R"(ulimit -v 1000000; "$VL" --batch "$X")"
        << "The outline needs more than its memory budget of " << true;
    // Limits the data size instead of the address space; the default budget has to respect this
    // limit as well.
    QTest::newRow("default under a data limit")
        << R"(ulimit -d 1000000; "$VL" --batch "$X")"
        << "The outline needs more than its memory budget of " << true;
}

void TestBatchMode::standardOutputAndProcessLimits()
{
    QFETCH(QString, script);
    QFETCH(QString, error);
    QFETCH(bool, limited);
#if defined(__SANITIZE_ADDRESS__)
    if (limited)
        QSKIP("the sanitizers need more address space than the limit leaves");
#else
    Q_UNUSED(limited);
#endif
    QTemporaryDir dir;
    WriteFileBytes(dir.filePath("theme.INI"),
                   ReadFileBytes(QString::fromStdString(WorkedExample())));
    WriteFileBytes(dir.filePath("long.INI"),
                   QByteArray::fromStdString(ThemeGenerator::GenerateChains(400)));
    QByteArray names;
    // The same multiplying names as in the duplicates row above, here run without the 64 MB
    // budget.
    for (int i = 0; i < 22; ++i)
        names += ThemeObject("X", "0");
    names += ThemeObject("X", "X");
    WriteFileBytes(dir.filePath("names.INI"), names);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The scripts get their paths through quoted variables, so a blank in a path cannot split an
    // argument.
    environment.insert("VL", VL_BINARY_DIR "/vlanalyse");
    environment.insert("T", dir.filePath("theme.INI"));
    environment.insert("L", dir.filePath("long.INI"));
    environment.insert("X", dir.filePath("names.INI"));
    const ProgramResult run = RunProgram("/bin/sh", {"-c", script}, environment);
    QVERIFY(run.started);
    // Holds for the row with the early reader too: the shell would report the status of head
    // there, so that script ends with its own exit 1.
    QVERIFY(run.exitCode != 0);
    // An empty expectation demands silence on the error output. Otherwise the start is enough,
    // since the default budget varies with the machine.
    QVERIFY2(error.isEmpty() ? run.err.isEmpty() : QString::fromUtf8(run.err).startsWith(error),
             run.err.constData());
    if (error.startsWith("The outline")) {
        // The budget named fits under the limit of a little under a gigabyte.
        const QString text = QString::fromUtf8(run.err);
        // The 10 is the length of "budget of ", so the slice runs from the number to the
        // semicolon: "budget of 900 MB; start" yields "900 MB".
        const qsizetype at = text.indexOf("budget of ") + 10;
        const QString size = text.mid(at, text.indexOf(';', at) - at);
        // ulimit counts in units of 1024 bytes, so 1000000 is about 976.6 MB and a budget in whole
        // megabytes must stay below 977. The other accepted size is the 4.0 GB that some rows ask
        // for themselves.
        QVERIFY2(size.endsWith(" MB") ? size.chopped(3).toInt() < 977 : size == "4.0 GB",
                 qPrintable(size));
    }
}

// Runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestBatchMode)
#include "tst_batchmode.moc"
