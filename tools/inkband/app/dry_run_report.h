// What `inkband print --dry-run` tells: the paper, and for every page its
// content and where it would land, in printer pixels and in millimetres.
#pragma once

#include <cstddef>
#include <string>

#include "app/paper_print.h"
#include "inkband/readers/page_reader.h"

namespace inkband::cli {

// The paper and its printable area; `name` as the user gave it.
std::string DescribePaper(const PaperJob& plan, const std::string& name);

// One page onto paper (`number` from 1):
//   page 2: doc.pdf page 3: 2550 x 3300 pixels (PDF page of 612 x 792 pt rendered at 300 dpi)
//     fit, turned 90 degrees, scale 1.236 x 1.236
//     placed 4961 x 4080 pixels at (0, 1468) = 210.0 x 172.7 mm at (0.0, 62.1) mm from the paper's top left
// and, when the content is cropped, the part of it that lands.
std::string DescribePaperPage(std::size_t number, const PaperPageReport& report, const host::PageGeometry& geometry);

// One image printed pixel for pixel at `dpi`.
std::string DescribeImagePage(std::size_t number, const std::string& path, const host::PageInfo& image, int dpi);

}  // namespace inkband::cli
