// The floor of any analysis: reads a file's lines into memory and prints the seconds taken.
//   vlreadlines FILE

#include "Stopwatch.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: vlreadlines FILE\n", stderr);
        return 2;
    }
    const Stopwatch watch;
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "vlreadlines: cannot open %s\n", argv[1]);
        return 1;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(std::move(line));
    std::printf("%.6f %zu\n", watch.Seconds(), lines.size());
    return 0;
}
