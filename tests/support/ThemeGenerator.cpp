/*
 * Builds theme file text in out_, line by line, with its choices drawn from one random stream
 * seeded by the shape. Generate() first plans the names and parents of all objects, then emits the
 * objects in that order, tidy or nasty. Since planning and emitting share random_, a draw that is
 * added, dropped or moved changes what comes after it for the same seed. A second Generate() on
 * one generator clears the text but carries on with the stream, so it can give other bytes.
 */
#include "support/ThemeGenerator.h"

#include <algorithm>
#include <fstream>
#include <numeric>

namespace {

// Padded(7, 3) gives "007" and Padded(1234, 3) stays "1234": without the max, a number wider than
// width would turn a negative count into a huge size_t.
std::string Padded(int number, int width)
{
    std::string digits = std::to_string(number);
    return std::string(static_cast<size_t>(std::max(0, width - static_cast<int>(digits.size()))),
                       '0') +
           digits;
}

// Callers pass a count, not the highest index, so 10 objects get width 2 and run from 00 to 09.
// Zero and negative counts give 1.
int DigitsOf(int number)
{
    return static_cast<int>(std::to_string(std::max(number, 1)).size());
}

// Names that trip the analysis: duplicates, prefixes of each other, the root's text, the
// separators of a parent line, a "(" without a blank before it, blanks at the ends.
const std::vector<std::string> &AwkwardNames()
{
    static const std::vector<std::string> names = {
        "A",      "Ab",        "Abc",       "B",     "Clock",   "ClockHand", "Btn(1)", "Ab (note)",
        "Theme",  "Lamp t  0", "Lamp t  A", "Tip h", "x has y", "0",         "00",     " Lead",
        "Trail ", "",          "OBJECT",    "a",     "b",       "Theme2",    "Ab c",   "C t  B"};
    return names;
}

// Names that sit where a parent line is cut into its parts.
const std::vector<std::string> &ParentLineEdgeNames()
{
    static const std::vector<std::string> names = {
        "Cat ",   "t ",  "a has parent b", "x\ty",      "t",     "h",  " h", "has",
        "x t  0", "t  ", "s t ",           "Lamp t  A", "OBJID", "0 ", "07"};
    return names;
}

// Lines of a comment block that hold keywords or odd spacing.
const std::vector<std::string> &AwkwardCommentLines()
{
    static const std::vector<std::string> lines = {"plain words",    "",
                                                   "  spaced  ",     "IMAGEFILE inside.bmp",
                                                   "!OBJECT inside", "COMMENTS again",
                                                   "PARENTID 0",     "OBJECT note",
                                                   "(brackets)",     "imagefile lower.bmp"};
    return lines;
}

} // namespace

ThemeGenerator::ThemeGenerator(const ThemeShape &shape) : shape_(shape), random_(shape.seed) {}

// Uses up one draw even for a share of 0 (never true) or 1 (always true, as the remainder stops at
// 999,999). The plain remainder gives the same result with every standard library, which the
// standard distributions do not promise.
bool ThemeGenerator::Chance(double share)
{
    return static_cast<double>(random_() % 1'000'000) < share * 1'000'000.0;
}

// Gives 0 to n - 1. For n of 0 or less it gives 0 without a draw, so a caller that uses the result
// as an index must have a non-empty list.
int ThemeGenerator::Below(int n)
{
    return n <= 0 ? 0 : static_cast<int>(random_() % static_cast<std::uint32_t>(n));
}

void ThemeGenerator::Line(const std::string &text)
{
    out_ += text;
    out_ += "\r\n";
}

std::string ThemeGenerator::Generate()
{
    out_.clear();
    if (shape_.nasty) {
        const std::vector<Object> objects = PlanNastyObjects();
        for (size_t i = 0; i < objects.size(); ++i)
            EmitNastyObject(objects[i], i + 1 == objects.size());
        if (Chance(0.05))
            NastyLine("OBJID Tail"); // an identifier line with nothing after it
        // The + 1 lets the mark land after the last byte too, and keeps the position valid when
        // the text is empty.
        if (Chance(0.03))
            out_.insert(static_cast<size_t>(Below(static_cast<int>(out_.size()) + 1)), 1, '\x1a');
        return out_;
    }
    const std::vector<Object> objects = PlanTidyObjects();
    for (size_t i = 0; i < objects.size(); ++i)
        EmitTidyObject(objects[i], static_cast<int>(i));
    return out_;
}

// Each object hangs under a random earlier one, or at the top level; an object that would
// sit deeper than maxDepth goes under the ancestor of its would-be parent at the last level.
std::vector<ThemeGenerator::Object> ThemeGenerator::PlanTidyObjects()
{
    // One width for all names keeps any of them from being a prefix of another: 20 objects run
    // from Obj00 to Obj19.
    const int width = DigitsOf(shape_.objects);
    std::vector<int> numbers(static_cast<size_t>(std::max(shape_.objects, 0)));
    std::iota(numbers.begin(), numbers.end(), 0);
    if (shape_.shuffledNames) {
        // Shuffles from the back: slot i - 1 swaps with one of the slots 0 to i - 1, itself
        // included.
        for (size_t i = numbers.size(); i > 1; --i)
            std::swap(numbers[i - 1], numbers[static_cast<size_t>(Below(static_cast<int>(i)))]);
    }
    std::vector<Object> objects;
    std::vector<int> parentOf, depthOf;
    for (int i = 0; i < shape_.objects; ++i) {
        int parent = -1;
        if (i > 0 && shape_.maxDepth > 1 && !Chance(0.05)) {
            // Only earlier objects are picked, so no cycle can form. With maxDepth 3, a pick at
            // depth 3 is swapped for its own parent at depth 2, and the new object lands at 3. The
            // climb ends before the -1 of a top-level object, because maxDepth is above 1 here.
            parent = Below(i);
            while (depthOf[static_cast<size_t>(parent)] >= shape_.maxDepth)
                parent = parentOf[static_cast<size_t>(parent)];
        }
        parentOf.push_back(parent);
        depthOf.push_back(parent < 0 ? 1 : depthOf[static_cast<size_t>(parent)] + 1);
        objects.push_back({"Obj" + Padded(numbers[static_cast<size_t>(i)], width),
                           parent < 0 ? "0" : objects[static_cast<size_t>(parent)].name});
    }
    return objects;
}

// The index only sets numbers in the text: 700 gives Position=60,220 and layer 0.
void ThemeGenerator::EmitTidyObject(const Object &object, int index)
{
    Line("OBJECT");
    Line("OBJID " + object.name);
    Line("PARENTID " + object.parent);
    Line("Visible=1");
    Line("Position=" + std::to_string(index % 640) + "," + std::to_string(index % 480));
    if (Chance(shape_.commentShare)) {
        Line("COMMENTS");
        Line("Drawn on layer " + std::to_string(index % 7));
        Line("  keep it small  ");
        Line("!COMMENTS");
    }
    if (Chance(shape_.imageShare)) {
        Line("IMAGEFILE " + object.name + "_up.bmp");
        Line("IMAGEFILE " + object.name + "_down.bmp");
    }
    Line("!OBJECT");
}

// Skips planning and emits straight into a fresh generator's out_. Three levels give ChainA0 under
// "0", ChainA1 under ChainA0 and ChainA2 under ChainA1, then the same for ChainB, with index
// running on across both. Comments and images follow the default shares and seed.
std::string ThemeGenerator::GenerateChains(int levelsPerChain)
{
    ThemeShape shape;
    shape.objects = 2 * levelsPerChain;
    ThemeGenerator generator(shape);
    const int width = DigitsOf(levelsPerChain);
    int index = 0;
    for (const char *chain : {"ChainA", "ChainB"}) {
        for (int level = 0; level < levelsPerChain; ++level) {
            const std::string parent = level == 0 ? "0" : chain + Padded(level - 1, width);
            generator.EmitTidyObject({chain + Padded(level, width), parent}, index++);
        }
    }
    return generator.out_;
}

std::string ThemeGenerator::NastyName()
{
    const std::vector<std::string> &names =
        shape_.parentLineEdges && Chance(0.5) ? ParentLineEdgeNames() : AwkwardNames();
    if (Chance(0.02))
        return std::string(300, 'L'); // longer than a copied node keeps
    std::string name = names[static_cast<size_t>(Below(static_cast<int>(names.size())))];
    // Joining two entries can recreate a third, as "A" and "b" make "Ab", so duplicates come from
    // here as well as from repeated picks.
    if (Chance(0.2))
        name += names[static_cast<size_t>(Below(static_cast<int>(names.size())))];
    return name;
}

// Parents: the top level, another object (cycles and self-parents included), an unknown
// name, a name with a trailing blank or nothing at all.
std::vector<ThemeGenerator::Object> ThemeGenerator::PlanNastyObjects()
{
    std::vector<Object> objects(static_cast<size_t>(std::max(shape_.objects, 0)));
    // All names are set before any parent is picked, so a parent can be a later object or the
    // object itself.
    for (Object &object : objects)
        object.name = NastyName();
    for (Object &object : objects) {
        const int pick = Below(100);
        if (pick < 30 || objects.empty())
            object.parent = std::string("0");
        else if (pick < 85)
            object.parent =
                objects[static_cast<size_t>(Below(static_cast<int>(objects.size())))].name;
        else if (pick < 90)
            object.parent = std::string("Ghost");
        else if (pick < 95)
            object.parent = objects.front().name + " ";
        else
            object.parent.clear();
        // Replaces whatever was picked above, top level included, for about a fifth of the
        // objects.
        if (shape_.parentLineEdges && Chance(0.2))
            object.parent = ParentLineEdgeNames()[static_cast<size_t>(
                Below(static_cast<int>(ParentLineEdgeNames().size())))];
    }
    return objects;
}

// Mostly CR LF; now and then a lone LF (which joins two lines) or a lone CR.
void ThemeGenerator::NastyLine(const std::string &text)
{
    out_ += text;
    const int pick = Below(100);
    out_ += pick < 3 ? "\n" : pick < 5 ? "\r" : "\r\n";
}

void ThemeGenerator::EmitNastyComments()
{
    const std::vector<std::string> &lines = AwkwardCommentLines();
    NastyLine(Chance(0.1) ? "  COMMENTS follow" : "COMMENTS");
    // Up to three lines, possibly none; Below is drawn once, as the loop starts.
    for (int i = Below(4); i > 0; --i) {
        if (Chance(0.15))
            NastyLine("see OBJID " + NastyName());
        else
            NastyLine(lines[static_cast<size_t>(Below(static_cast<int>(lines.size())))]);
    }
    // Otherwise the block stays open and the object's remaining lines follow straight on.
    if (Chance(0.85))
        NastyLine("!COMMENTS");
}

// Each part is drawn on its own, so an object can lack its opening line, its parent line, its
// closing line or several of these at once.
void ThemeGenerator::EmitNastyObject(const Object &object, bool last)
{
    if (Chance(0.1))
        NastyLine(Chance(0.5) ? "objid lower " + object.name : "Colour=red");
    if (Chance(0.9))
        NastyLine("OBJECT");
    const int idPick = Below(100);
    if (idPick < 85)
        NastyLine("OBJID " + object.name);
    else if (idPick < 90)
        NastyLine("OBJID 0");
    else if (idPick < 95)
        NastyLine(Chance(0.5) ? "OBJID 0 " : "OBJID 07");
    else
        NastyLine("OBJID" + object.name);
    // The last 5 picks in 100 write no parent line at all.
    const int parentPick = Below(100);
    if (parentPick < 85)
        NastyLine("PARENTID " + object.parent);
    else if (parentPick < 90)
        NastyLine("PARENTID");
    else if (parentPick < 95)
        NastyLine("PARENTID  " + object.parent);
    if (Chance(0.4))
        EmitNastyComments();
    if (Chance(0.03))
        NastyLine("!COMMENTS"); // a closing line with no opening one
    // Numbers count down: a draw of 3 gives files ending in 3, 2 and 1.
    for (int i = Below(4); i > 0; --i)
        NastyLine(Chance(0.1) ? "IMAGEFILE"
                              : "IMAGEFILE " + object.name + std::to_string(i) + ".bmp");
    if (Chance(last ? 0.7 : 0.85))
        NastyLine("!OBJECT");
}

// Binary mode keeps stray line ends as they are. Closing before the check lets an error in the
// final flush count, and a failed open also ends as false.
bool ThemeGenerator::WriteFile(const std::string &path, const std::string &bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    return !file.fail();
}
