// transitional: the atomic output file is public (inkband/output_file.h).
// This name stays only for image/png_file.cpp, which the readers' rework
// replaces; it goes with it.
#pragma once

#include "inkband/output_file.h"
