// Writes a generated theme file for the benchmarks.
//   vlgentheme OUT.INI --objects N [--depth D] [--seed S] [--comments SHARE] [--images SHARE]
//                      [--nasty] [--shuffled]
//   vlgentheme OUT.INI --chains LEVELS     two chains of LEVELS nested objects

#include "support/ThemeGenerator.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int Usage()
{
    std::fputs("usage: vlgentheme OUT.INI (--objects N [--depth D] [--seed S] [--comments SHARE]"
               " [--images SHARE] [--nasty] [--shuffled] | --chains LEVELS)\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // The output path and at least one option are both required.
    if (argc < 3)
        return Usage();
    const std::string out = argv[1];
    ThemeShape shape;
    int chains = 0;
    // Options are taken from left to right, so a repeated one replaces its earlier value. An
    // option with a value moves i twice.
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--nasty" || option == "--shuffled") {
            (option == "--nasty" ? shape.nasty : shape.shuffledNames) = true;
            continue;
        }
        // Every option from here on takes a value; one standing last gives the usage text instead
        // of reading past the arguments.
        if (i + 1 >= argc)
            return Usage();
        const char *value = argv[++i];
        // The number conversions report no errors: text that is not a number becomes 0.
        if (option == "--objects")
            shape.objects = std::atoi(value);
        else if (option == "--depth")
            shape.maxDepth = std::atoi(value);
        else if (option == "--seed")
            shape.seed = static_cast<std::uint32_t>(std::strtoul(value, nullptr, 10));
        else if (option == "--comments")
            shape.commentShare = std::atof(value);
        else if (option == "--images")
            shape.imageShare = std::atof(value);
        else if (option == "--chains")
            chains = std::atoi(value);
        else
            return Usage();
    }
    // A positive --chains wins and the shape options are then ignored. With --chains absent, zero
    // or negative, the shape is generated, keeping its defaults for options not given.
    const std::string bytes =
        chains > 0 ? ThemeGenerator::GenerateChains(chains) : ThemeGenerator(shape).Generate();
    if (!ThemeGenerator::WriteFile(out, bytes)) {
        std::fprintf(stderr, "vlgentheme: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
