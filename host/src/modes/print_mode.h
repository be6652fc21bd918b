// transitional: print modes are public (inkband/print_modes.h). This name
// stays only for print/image_job.h and print/print_job.cpp, which the job
// pipeline's rework rewrites; it goes when they include the public header.
#pragma once

#include "inkband/print_modes.h"
