#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

// What a generated theme looks like.
struct ThemeShape
{
    std::uint32_t seed = 1;
    int objects = 20;
    // Deepest level of an object; 1 makes every object top-level.
    int maxDepth = 8;
    // Share (0 to 1) of objects with a comment block, and of objects with image lines.
    double commentShare = 0.5;
    double imageShare = 0.75;
    // Mixes in the awkward inputs: duplicate and prefix names, keywords inside comments,
    // missing closing lines, parent cycles, "t  " and " h" inside names, "OBJID 0" lines,
    // stray line ends, an end-of-text mark.
    bool nasty = false;
    // With nasty: names and parents at the edges of how a parent line is read back (a name
    // ending in "t ", holding " has parent ", a tab or one letter; a parent "x t  0").
    bool parentLineEdges = false;
    // Names handed out in random order rather than counting up through the file: siblings
    // then come unsorted and every name is looked up far from the last.
    bool shuffledNames = false;
};

// Writes theme files as the theme's authoring tools would, or as a careless author would
// (nasty mode). The same shape always gives the same bytes.
class ThemeGenerator
{
public:
    explicit ThemeGenerator(const ThemeShape &shape);

    // The whole file, lines ended by CR LF (nasty mode mixes in other line ends).
    std::string Generate();

    // Two top-level objects, each heading a chain of levelsPerChain objects nested one in the
    // other: the deepest possible outline for its size.
    static std::string GenerateChains(int levelsPerChain);

    // Writes bytes to path; false when the file cannot be written.
    static bool WriteFile(const std::string &path, const std::string &bytes);

private:
    struct Object
    {
        std::string name;
        std::string parent; // "0" for a top-level object
    };

    std::vector<Object> PlanTidyObjects();
    std::vector<Object> PlanNastyObjects();
    std::string NastyName();
    void EmitTidyObject(const Object &object, int index);
    void EmitNastyObject(const Object &object, bool last);
    void EmitNastyComments();
    void Line(const std::string &text);
    void NastyLine(const std::string &text);
    bool Chance(double share);
    int Below(int n);

    ThemeShape shape_;
    std::mt19937 random_;
    std::string out_;
};
