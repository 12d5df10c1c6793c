// The fast analysis against the plain one, on many small generated themes:
// every list, both outlines, the error if any, the status texts, the cursor and
// the buttons must agree.

#include "core/analysis/ThemeCommands.h"
#include "core/text/AnalysisErrors.h"
#include "support/LiteralAnalysis.h"
#include "support/OutlineText.h"
#include "support/RecordingHost.h"
#include "support/ThemeGenerator.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <typeinfo>

namespace {

// Small enough that an outline which multiplies itself stops early on both
// sides.
constexpr int kNodeLimit = 400;

enum class Kind
{
    Tidy,
    Nasty,
    Chains,
    ParentLineEdges // nasty, with names and parents at the edges of the parent lines
};

struct Snapshot
{
    std::vector<std::pair<std::string, std::vector<std::string>>> parts;
};

std::vector<std::string> Buttons(const RecordingHost &host)
{
    std::vector<std::string> states;
    for (vl::ThemeCommand button :
         {vl::ThemeCommand::Analyse, vl::ThemeCommand::BuildObjectOutline,
          vl::ThemeCommand::SortObjectOutline, vl::ThemeCommand::ExportOutline,
          vl::ThemeCommand::AnnotateComments, vl::ThemeCommand::AddImageEntries})
        states.push_back(host.IsEnabled(button) ? "on" : "off");
    return states;
}

Snapshot Take(const vl::ThemeWorkspace &ws, const std::vector<std::string> &parentLines,
              const RecordingHost &host, const std::string &error)
{
    return {{{"ThemeList", ws.ThemeLines.Lines()},
             {"ObjectList", parentLines},
             {"CheckList", ws.LevelNames.Lines()},
             {"TreeView1", OutlineLines(ws.ObjectOutline)},
             {"ObjectProps", OutlineLines(ws.PropertyOutline)},
             {"error", {error}},
             {"status", {host.status[0], host.status[1]}},
             {"cursor", {std::to_string(static_cast<int>(host.cursor))}},
             {"buttons", Buttons(host)}}};
}

// Empty when both agree, else where they first part.
std::string FirstDifference(const Snapshot &fast, const Snapshot &plain)
{
    for (size_t p = 0; p < fast.parts.size(); ++p) {
        const auto &[name, got] = fast.parts[p];
        const std::vector<std::string> &want = plain.parts[p].second;
        for (size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
            const std::string g = i < got.size() ? got[i] : "<missing>";
            const std::string w = i < want.size() ? want[i] : "<missing>";
            if (g != w)
                return name + " line " + std::to_string(i) + ": fast [" + g + "] plain [" + w + "]";
        }
    }
    return {};
}

std::string ErrorOf(const std::function<void()> &command)
{
    try {
        command();
    } catch (const vl::EAnalysisError &e) {
        return std::string(typeid(e).name()) + ": " + e.what();
    }
    return {};
}

// One side of the comparison: a workspace, its host, and the commands that run
// on it.
struct Side
{
    vl::ThemeWorkspace ws;
    RecordingHost host;
    vl::ThemeCommands commands{ws, host};
    std::string error;
    // The parent lines in their text form; the plain side's are the plain analysis' own.
    std::function<std::vector<std::string>()> parentLines = [this] {
        return ws.ParentLines.Texts();
    };

    Side()
    {
        ws.ObjectOutline.SetNodeLimit(kNodeLimit);
        ws.PropertyOutline.SetNodeLimit(kNodeLimit * 4);
    }
    Snapshot Now() const { return Take(ws, parentLines(), host, error); }
};

// Renames the node at a position picked from seed, as a user editing in place
// would.
void EditNode(vl::OutlineTree &tree, std::uint32_t seed)
{
    if (tree.NodeCount() < 2)
        return;
    vl::OutlineTree::Node node = tree.NodeAt(1 + static_cast<int>(seed % (tree.NodeCount() - 1)));
    const vl::OutlineTree::Node other = tree.NodeAt(static_cast<int>(seed % tree.NodeCount()));
    const std::string text(tree.NodeText(node));
    const std::string texts[] = {std::string(tree.NodeText(other)), "Theme", text + "x",
                                 " (" + text + ")"};
    tree.SetNodeText(node, texts[seed % 4]);
}

std::string MakeTheme(Kind kind, std::uint32_t seed, int maxObjects, int maxDepth,
                      double commentShare, double imageShare)
{
    if (kind == Kind::Chains)
        return ThemeGenerator::GenerateChains(1 + static_cast<int>(seed % maxObjects));
    ThemeShape shape;
    shape.seed = seed;
    shape.objects = static_cast<int>(seed % (maxObjects + 1)); // none at all now and then
    shape.maxDepth = 1 + static_cast<int>(seed % maxDepth);
    shape.commentShare = commentShare;
    shape.imageShare = imageShare;
    shape.nasty = kind == Kind::Nasty || kind == Kind::ParentLineEdges;
    shape.parentLineEdges = kind == Kind::ParentLineEdges;
    return ThemeGenerator(shape).Generate();
}

} // namespace

class DifferentialTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void agreesWithPlainAnalysis_data();
    void agreesWithPlainAnalysis();

private:
    // Runs one step on both sides and fails on the first difference.
    bool Step(Side &fast, Side &plain, const char *what, std::uint32_t seed,
              const std::function<void()> &onFast, const std::function<void()> &onPlain);
    std::string WriteTheme(const std::string &name, const std::string &bytes);

    QTemporaryDir dir_;
};

void DifferentialTest::initTestCase()
{
    QVERIFY(dir_.isValid());
}

std::string DifferentialTest::WriteTheme(const std::string &name, const std::string &bytes)
{
    const std::string path = dir_.filePath(QString::fromStdString(name)).toStdString();
    if (!ThemeGenerator::WriteFile(path, bytes))
        qFatal("cannot write %s", path.c_str());
    return path;
}

bool DifferentialTest::Step(Side &fast, Side &plain, const char *what, std::uint32_t seed,
                            const std::function<void()> &onFast,
                            const std::function<void()> &onPlain)
{
    fast.error = ErrorOf(onFast);
    plain.error = ErrorOf(onPlain);
    const std::string difference = FirstDifference(fast.Now(), plain.Now());
    if (difference.empty())
        return true;
    QTest::qFail(("seed " + std::to_string(seed) + ", after " + what + ": " + difference).c_str(),
                 __FILE__, __LINE__);
    return false;
}

void DifferentialTest::agreesWithPlainAnalysis_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("firstSeed");
    QTest::addColumn<int>("themes");
    QTest::addColumn<int>("maxObjects");
    QTest::addColumn<int>("maxDepth");
    QTest::addColumn<double>("commentShare");
    QTest::addColumn<double>("imageShare");

    const int tidy = static_cast<int>(Kind::Tidy), nasty = static_cast<int>(Kind::Nasty);
    QTest::newRow("tidy, shallow") << tidy << 1 << 40 << 30 << 2 << 0.5 << 0.75;
    QTest::newRow("tidy, deep") << tidy << 100 << 40 << 40 << 8 << 0.5 << 0.75;
    QTest::newRow("tidy, bare objects") << tidy << 200 << 20 << 25 << 5 << 0.0 << 0.0;
    QTest::newRow("tidy, every block") << tidy << 300 << 20 << 25 << 5 << 1.0 << 1.0;
    QTest::newRow("nasty, tiny") << nasty << 1000 << 100 << 5 << 4 << 0.5 << 0.5;
    QTest::newRow("nasty, small") << nasty << 2000 << 150 << 14 << 8 << 0.5 << 0.5;
    QTest::newRow("nasty, larger") << nasty << 3000 << 250 << 40 << 8 << 0.5 << 0.5;
    QTest::newRow("nasty, parent-line edges")
        << static_cast<int>(Kind::ParentLineEdges) << 4000 << 150 << 14 << 6 << 0.5 << 0.5;
    QTest::newRow("chains") << static_cast<int>(Kind::Chains) << 1 << 12 << 12 << 1 << 0.5 << 0.5;
}

// Each run reads a theme, analyses it, edits a node as a user may, adds the
// images, then reads a second theme into the same window and does it all again:
// nothing may be left over from the first theme in a way that the plain
// analysis would not show.
void DifferentialTest::agreesWithPlainAnalysis()
{
    QFETCH(int, kind);
    QFETCH(int, firstSeed);
    QFETCH(int, themes);
    QFETCH(int, maxObjects);
    QFETCH(int, maxDepth);
    QFETCH(double, commentShare);
    QFETCH(double, imageShare);

    // VL_DIFFERENTIAL_SCALE=N runs N times as many themes per row, seeds following on.
    const int scale = std::max(1, qEnvironmentVariableIntValue("VL_DIFFERENTIAL_SCALE"));
    for (int run = 0; run < themes * scale; ++run) {
        const auto seed = static_cast<std::uint32_t>(firstSeed + run);
        Side fast, plain;
        LiteralAnalysis literal(plain.ws, plain.host);
        plain.parentLines = [&literal] { return literal.ParentLines().Lines(); };
        for (std::uint32_t round : {seed, seed + 7919}) {
            const std::string path =
                WriteTheme("theme.INI", MakeTheme(static_cast<Kind>(kind), round, maxObjects,
                                                  maxDepth, commentShare, imageShare));
            if (!Step(
                    fast, plain, "reading", round, [&] { fast.commands.ReadTheme(path); },
                    [&] { literal.FileListBox1DblClick(path); }))
                return;
            if (!Step(
                    fast, plain, "Analyse", round, [&] { fast.commands.Analyse(); },
                    [&] { literal.AnalyseClick(); }))
                return;
            if (!plain.error.empty())
                continue;
            if (round % 3 == 0) {
                EditNode(fast.ws.ObjectOutline, round);
                EditNode(plain.ws.ObjectOutline, round);
            }
            if (!Step(
                    fast, plain, "Add Properties", round, [&] { fast.commands.AddImageEntries(); },
                    [&] { literal.AddPropertiesClick(); }))
                return;
        }
    }
}

QTEST_GUILESS_MAIN(DifferentialTest)
#include "tst_differential.moc"
