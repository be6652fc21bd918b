/*
 * Holds one table of level codes for each split layout, indexed by output plane. Rows j and j + 5
 * describe the same input plane, and DescribeMode takes the shorter of the two as its level count.
 */
#include "modes/split_levels.h"

namespace inkband::host {
namespace {

const SplitPlaneCodes kLayout7[kSplitOutputPlanes] = {
    {4, {0, 0, 1, 3, 3, 6, 6, 4, 9, 9}}, {4, {0, 1, 1, 1, 3, 3, 6, 9, 8, 11}},
    {2, {0, 1, 2, 2, 2, 3, 3, 3}},       {2, {0, 1, 2, 2, 2}},
    {4, {0, 1, 1, 1, 3, 3, 6, 9, 8, 11}}, {4, {0, 1, 1, 1, 3, 3, 6, 9, 8, 11}},
    {4, {0, 0, 1, 3, 3, 6, 6, 4, 9, 9}}, {2, {0, 0, 0, 1, 2, 1, 2, 3}},
    {2, {0, 0, 0, 1, 2}},                {4, {0, 0, 1, 3, 3, 6, 6, 4, 9, 9}},
};

const SplitPlaneCodes kLayout10[kSplitOutputPlanes] = {
    {4, {0, 1, 1, 1, 2}}, {4, {0, 1, 1, 1, 2}}, {2, {0, 1, 2, 2, 2}}, {2, {0, 1, 2, 2, 2}},
    {4, {0, 1, 1, 1, 2, 2, 5, 8, 7, 9}},
    {4, {0, 0, 1, 2, 2}}, {4, {0, 0, 1, 2, 2}}, {2, {0, 0, 0, 1, 2}}, {2, {0, 0, 0, 1, 2}},
    {4, {0, 0, 1, 2, 2, 5, 5, 3, 8, 8}},
};

}  // namespace

// Any layout but 7 gets the table of layout 10, and the plane is not checked, so callers ask only
// for split layouts and planes 0 to 9.
const SplitPlaneCodes& SplitCodesOf(int layout, int plane) {
    return layout == 7 ? kLayout7[plane] : kLayout10[plane];
}

}  // namespace inkband::host
