/*
 * Turns five mode codes into a ModeDescription with the module's own selection functions, and
 * words modes for messages. DescribeMode settles the layout first, then the input planes, then the
 * output planes, which in a layout that is not split take depth and packing from the inputs.
 * PrintableMode wraps it for callers that need a layout and throws where DescribeMode returns a
 * description without planes.
 */
#include "inkband/print_modes.h"

#include <algorithm>

#include "commands/plane_lists.h"
#include "inkband/host_error.h"
#include "mode/layout_selection.h"
#include "mode/plane_depth.h"
#include "modes/split_levels.h"

namespace inkband::host {

ModeDescription DescribeMode(const ModeCodes& codes) {
    const PrintMode mode{codes.quality, codes.media, codes.inkA, codes.inkB, codes.inkC};
    ModeDescription description;
    description.codes = codes;
    description.layout = SelectLayout(mode);
    // Layout 0 stands for no layout: the description goes back with its codes and no planes,
    // before the layout's facts are asked for.
    if (description.layout == 0) return description;
    description.split = IsSplitLayout(static_cast<std::int16_t>(description.layout));
    const auto layout = static_cast<std::int16_t>(description.layout);
    const LayoutFacts& facts = FactsOfLayout(layout);

    for (std::int16_t i = 0; i < facts.inPlaneCount; ++i) {
        InputPlane input;
        input.letter = PlaneLetter(layout, i);
        input.depth = SelectDepth(mode, i);
        input.packed = SelectPacking(mode, i) != 0;
        if (description.split) {
            // Both output planes fed by an input plane share its level count.
            input.levels = static_cast<int>(std::min(SplitCodesOf(layout, i).codes.size(),
                                                     SplitCodesOf(layout, i + kSplitInputPlanes).codes.size()));
        } else {
            // A packed plane has three levels whatever its depth; otherwise the depth gives the
            // count, so 4 bits make 1 << 4 = 16 levels.
            input.levels = input.packed ? 3 : 1 << input.depth;
        }
        description.inputs.push_back(input);
    }

    for (std::int16_t j = 0; j < facts.outPlaneCount; ++j) {
        OutputPlane output;
        output.letter = PlaneLetter(layout, j);
        if (description.split) {
            const SplitPlaneCodes& split = SplitCodesOf(layout, j);
            // Output planes 0 to 4 and 5 to 9 repeat the five inputs in the same order: output 7
            // is fed by input 7 % 5 = 2.
            output.inputPlane = j % kSplitInputPlanes;
            output.bits = split.bits;
            output.levelCodes = split.codes;
        } else {
            output.inputPlane = j;
            // Outputs match inputs one to one here, so the inputs must be filled first and a
            // layout that is not split must not have more output planes than input planes.
            output.bits = description.inputs[static_cast<std::size_t>(j)].depth;
            output.packed = description.inputs[static_cast<std::size_t>(j)].packed;
        }
        description.outputs.push_back(output);
    }
    return description;
}

std::vector<std::uint8_t> InputLetters(const ModeDescription& mode) {
    std::vector<std::uint8_t> letters;
    for (const InputPlane& plane : mode.inputs) letters.push_back(plane.letter);
    return letters;
}

std::vector<int> InputLevels(const ModeDescription& mode) {
    std::vector<int> levels;
    for (const InputPlane& plane : mode.inputs) levels.push_back(plane.levels);
    return levels;
}

// Shows bit 7 as an apostrophe and the low seven bits as the character: 0x43 gives C and 0xC3
// gives C'. A space or control character becomes a question mark, so a message stays readable.
std::string LetterName(std::uint8_t letter) {
    const auto base = static_cast<char>(letter & 0x7F);
    std::string name(1, base >= 0x21 && base < 0x7F ? base : '?');
    if ((letter & 0x80) != 0) name += '\'';
    return name;
}

std::string LetterNames(const std::vector<std::uint8_t>& letters) {
    std::string list;
    for (const std::uint8_t letter : letters) {
        if (!list.empty()) list += ' ';
        list += LetterName(letter);
    }
    return list;
}

std::string OutputLetterList(const ModeDescription& mode) {
    std::vector<std::uint8_t> letters;
    for (const OutputPlane& plane : mode.outputs) letters.push_back(plane.letter);
    return LetterNames(letters);
}

std::string DescribeCodes(const ModeCodes& codes) {
    return "quality " + std::to_string(codes.quality) + ", media " + std::to_string(codes.media) + ", ink-a " +
           std::to_string(codes.inkA) + ", ink-b " + std::to_string(codes.inkB) + ", ink-c " +
           std::to_string(codes.inkC);
}

// Throws kExitBadMode for codes without a layout, naming all five codes, so a returned mode has a
// nonzero layout.
ModeDescription PrintableMode(const ModeCodes& codes) {
    ModeDescription mode = DescribeMode(codes);
    if (mode.layout == 0) {
        throw HostError(kExitBadMode, "the print mode has no layout (" + DescribeCodes(codes) +
                                          "); see 'inkband modes' for the modes that have one");
    }
    return mode;
}

std::string DescribeInputPlanes(const ModeDescription& mode) {
    std::string depths;
    std::string packed;
    for (const InputPlane& plane : mode.inputs) {
        if (!depths.empty()) depths += ' ';
        depths += std::to_string(plane.depth);
        // Packed planes are gathered by letter in the same pass as the depths; an empty list
        // afterwards means that nothing is packed.
        if (plane.packed) packed += (packed.empty() ? "" : " ") + LetterName(plane.letter);
    }
    std::string text = "depths " + depths + (packed.empty() ? ", nothing packed" : ", three-level (packed): " + packed);
    if (mode.split) {
        std::string levels;
        for (const InputPlane& plane : mode.inputs) levels += (levels.empty() ? "" : " ") + std::to_string(plane.levels);
        text += ", levels " + levels + ", split into ten output planes";
    }
    return text;
}

}  // namespace inkband::host
