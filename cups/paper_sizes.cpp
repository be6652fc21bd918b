// Writes the PPD's page sizes from the paper table (host/layout/paper_table.h)
// as ppdc source, which inkband.drv includes: a #media line a paper, in whole
// points as PPDs give them, then the MediaSize choices, the table's default
// marked. Run by the build before ppdc.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "layout/paper_table.h"

namespace {

using inkband::host::kMicrometresPerInch;
using inkband::host::Micrometres;
using inkband::host::Paper;

// The nearest whole point (72 to the inch), halves up.
Micrometres WholePoints(Micrometres length) { return (length * 72 * 2 + kMicrometresPerInch) / (2 * kMicrometresPerInch); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " OUTPUT.drv\n";
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << "// Made by the build from host/layout/paper_table.cpp; edit the table, not this.\n";
    for (const Paper& paper : inkband::host::Papers()) {
        out << "#media \"" << paper.ppdName << "/" << paper.label << "\" " << WholePoints(paper.size.width) << " "
            << WholePoints(paper.size.height) << "\n";
    }
    for (const Paper& paper : inkband::host::Papers()) {
        out << (&paper == &inkband::host::DefaultPaper() ? "*" : "") << "MediaSize " << paper.ppdName << "\n";
    }
    out.close();
    if (!out) {
        std::cerr << argv[0] << ": cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
