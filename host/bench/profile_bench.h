// What honouring an embedded colour profile costs: the bench's A4 photo as
// a JPEG in sRGB without a profile, and as the same colours in Adobe RGB
// (1998) with its profile, each printed by `inkband print`.
#pragma once

#include <string>

#include "photo_picture.h"

namespace inkband::host::bench {

// Writes both JPEGs into `work`, times `inkband print` on each, interleaved,
// and prints the medians and the verdict (the profiled photo at most 15 %
// more CPU). Returns whether the target was met.
bool RunProfileBench(const std::string& inkband, const PhotoPicture& picture, const std::string& work,
                     int repetitions);

}  // namespace inkband::host::bench
