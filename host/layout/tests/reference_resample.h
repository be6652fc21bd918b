// The page a placement asks for, computed the plain way to check the
// streaming resampler against: the whole image at once, in floating point,
// straight from the kernel's definition.
#pragma once

#include "layout/placement.h"
#include "test_image.h"

namespace inkband::host::testing {

TestImage ReferencePage(const Placement& placement, const TestImage& content);

}  // namespace inkband::host::testing
