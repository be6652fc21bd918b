#include "layout/paper_table.h"

#include <string>

namespace inkband::host {
namespace {

constexpr Micrometres Mm(Micrometres millimetres) { return millimetres * kMicrometresPerMillimetre; }
constexpr Micrometres In(Micrometres tenths) { return tenths * kMicrometresPerInch / 10; }

// 3 mm on every side by default: documents and photos are laid out inside
// them. Every paper is offered borderless too (media-col with zero
// margins): the module prints whatever pixels a page has.
constexpr Margins kPrinterMargins{Mm(3), Mm(3), Mm(3), Mm(3)};

constexpr Paper kPapers[] = {
    {"iso_a4_210x297mm", "a4", "A4", "A4", {Mm(210), Mm(297)}, kPrinterMargins, true},
    {"na_letter_8.5x11in", "letter", "Letter", "US Letter", {In(85), In(110)}, kPrinterMargins, true},
    {"na_legal_8.5x14in", "legal", "Legal", "US Legal", {In(85), In(140)}, kPrinterMargins, true},
    {"iso_a5_148x210mm", "a5", "A5", "A5", {Mm(148), Mm(210)}, kPrinterMargins, true},
    {"iso_a6_105x148mm", "a6", "A6", "A6", {Mm(105), Mm(148)}, kPrinterMargins, true},
    {"na_index-4x6_4x6in", "4x6", "4x6", "4 x 6", {In(40), In(60)}, kPrinterMargins, true},
    {"na_5x7_5x7in", "5x7", "5x7", "5 x 7", {In(50), In(70)}, kPrinterMargins, true},
};

}  // namespace

std::span<const Paper> Papers() { return kPapers; }

const Paper& DefaultPaper() { return kPapers[0]; }

const Paper* FindPaper(std::string_view name) {
    const std::string wanted = Normalised(name);
    for (const Paper& paper : kPapers) {
        if (wanted == paper.shortName) return &paper;
    }
    return nullptr;
}

}  // namespace inkband::host
