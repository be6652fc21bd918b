// transitional: page limits are public (inkband/page_limits.h). This name
// stays only for print/image_job.cpp and print/print_job.cpp, which the job
// pipeline's rework rewrites; it goes when they include the public header.
#pragma once

#include "inkband/page_limits.h"
