/*
 * Checks the parsers that turn paper and margin texts into micrometres. Accepted texts are
 * compared with exact sizes, and refused ones go through ExpectRefusals, which looks at the error
 * message as well as its type.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "layout/layout_error.h"
#include "layout/margins.h"
#include "layout/paper_size.h"

namespace inkband::host::testing {
namespace {

struct Refusal {
    const char* text;
    // Matched as a substring, so the rest of the message can be reworded without breaking the
    // tests.
    const char* says;  // part of the message
};

// Each text is refused with a LayoutError that quotes it and says why.
template <typename Parse>
void ExpectRefusals(Parse parse, std::initializer_list<Refusal> refusals) {
    for (const Refusal& refusal : refusals) {
        // Fresh for each text. If nothing is thrown it stays empty, the search for the reason
        // fails, and the accepted text is reported; an exception of another type is not caught
        // here.
        std::string error;
        try {
            parse(refusal.text);
        } catch (const LayoutError& refused) {
            error = refused.what();
        }
        EXPECT_NE(error.find(refusal.says), std::string::npos) << refusal.text << ": " << error;
        EXPECT_NE(error.find(Quoted(refusal.text)), std::string::npos) << error;
    }
}

TEST(PaperSize, NamesAndMeasuresInMicrometres) {
    struct Case {
        const char* text;
        PaperSize size;
    };
    // Sides stay in the order written, so 297x210mm is not swapped to portrait. Digits may be
    // missing on one side of the point: .5 in is 12700 and 3. in is 76200. The 1x2000mm case shows
    // that both limits are allowed.
    const Case cases[] = {
        {"a4", {210000, 297000}},       {"A4", {210000, 297000}},        {" Letter ", {215900, 279400}},
        {"legal", {215900, 355600}},    {"a5", {148000, 210000}},        {"a6", {105000, 148000}},
        {"4x6", {101600, 152400}},      {"5X7", {127000, 177800}},       {"210x297mm", {210000, 297000}},
        {"8.5x11in", {215900, 279400}}, {"100.5X50.25MM", {100500, 50250}}, {".5x3.in", {12700, 76200}},
        {"297x210mm", {297000, 210000}}, {"1x2000mm", {1000, 2000000}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(ParsePaperSize(test.text), test.size) << test.text;
    }
}

TEST(PaperSize, RefusesWhatIsNotPaperSayingWhy) {
    // Spaces around a text are accepted but not inside it. Range is judged after conversion, so 80
    // in fails as 2032 mm, and a number too long for 64 bits gets the range message too.
    ExpectRefusals(ParsePaperSize, {
        {"", "not a known size"},          {"a3", "not a known size"},        {"210x297cm", "not a known size"},
        {"210 x 297mm", "not a known size"}, {"1e3x2mm", "not a known size"}, {"8.5.1x11in", "not a known size"},
        {"210x297x3mm", "not a known size"}, {"mm", "not a known size"},     {"210x297", "give the unit"},
        {"0x297mm", "from 1 mm to 2000 mm"}, {"-210x297mm", "from 1 mm to 2000 mm"},
        {"2000.5x10mm", "from 1 mm to 2000 mm"}, {"10x80in", "from 1 mm to 2000 mm"},
        {"99999999999999999999x1mm", "from 1 mm to 2000 mm"},
    });
}

TEST(Margins, OneTwoOrFourValuesClockwiseFromTheTop) {
    struct Case {
        const char* text;
        Margins margins;  // top, right, bottom, left
    };
    // With two values the first is top and bottom, the second right and left. Zero needs no unit,
    // and units may be mixed: 0.5in beside millimetres gives 12700.
    const Case cases[] = {
        {"5mm", {5000, 5000, 5000, 5000}},
        {"0.25IN", {6350, 6350, 6350, 6350}},
        {"0", {0, 0, 0, 0}},
        {"3mm,5mm", {3000, 5000, 3000, 5000}},
        {" 2mm , 0 ", {2000, 0, 2000, 0}},
        {"5mm,4mm,10mm,0.5in", {5000, 4000, 10000, 12700}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(ParseMargins(test.text), test.margins) << test.text;
    }
}

TEST(Margins, RefusesOtherCountsNegativesAndMissingUnits) {
    // A bare 5 is asked for its unit although a bare 0 passes. The trailing comma in "5mm," counts
    // as a second, empty value and is refused, not ignored.
    ExpectRefusals(ParseMargins, {
        {"5", "give each value its unit"}, {"-1mm", "cannot be negative"}, {"1mm,2mm,3mm", "two (top and bottom"},
        {"1mm,2mm,3mm,4mm,5mm", "four (top"}, {"", "is not a length"}, {"5mm,", "is not a length"},
        {"5cm", "is not a length"},
    });
}

}  // namespace
}  // namespace inkband::host::testing
