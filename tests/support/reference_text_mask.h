// The text mask of a frame built the plain, slow way: each pixel searches its neighbourhood in eight
// directions. The yardstick the fast analysis must match pixel for pixel.
#pragma once

#include "picture/code_image.h"
#include "sources/avi_player.h"
#include "sources/frame_analysis.h"

namespace glyfex::test {

struct ReferenceMask {
    picture::CodeImage mask;
    int count = 1; // as buildTextMask returns it: the text pixels plus one
};

// The full analysis (mode 0) of frame with the ranges, options and area of `settings`, which is left as it
// is; the frame gets the bands between lines painted on it as the analysis paints them.
ReferenceMask referenceTextMask(sources::BgrFrame &frame, const sources::FrameAnalysis &settings);

} // namespace glyfex::test
