#pragma once
// What the user asked for on the command line.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "document/StraightenStep.h"
#include "engine/QuadRecord.h"
#include "picture/PdfPageLayout.h"
#include "picture/PictureFiles.h"

namespace imgrectify {

enum class TCliVerb { Help, Version, Straighten, Info, Detect };

struct TCliCommand {
    TCliVerb verb = TCliVerb::Help;
    // straighten: the input (one, or several with outDir); info, detect: the files to read.
    std::vector<std::string> inputs;
    // straighten without outDir: the name to save under.
    std::string output;
    std::array<TPointF, 4> corners{};
    // straighten --corners auto: each input's corners are those of the page detected in it.
    bool autoCorners = false;
    // The filter, the result's size, the clean-up after straightening and the turn; the defaults
    // give what the window's Correct gives.
    TStraightening choices;
    // Corners used as given instead of ordered top-left, top-right, bottom-right, bottom-left.
    bool keepOrder = false;
    // Batch mode: every input is written into this folder.
    std::optional<std::string> outDir;
    // Batch mode: the format of every output; unset means each input's own (else BMP).
    std::optional<const TFormatRow*> format;
    // One PDF document with a page per input, in their order (--pdf, or an OUTPUT whose name
    // selects PDF): the document's name, written as given.
    std::optional<std::string> pdf;
    // The page each picture is laid out on in a PDF (--page; automatic by default).
    TPageChoice page;
    // --strict: a document of which a page failed is not written.
    bool strict = false;
    // detect --verbose: how each answer was reached, on stderr.
    bool verbose = false;
};

// args excludes the program name. Throws EUsageError naming the argument at fault.
TCliCommand ParseCommandLine(const std::vector<std::string>& args);

}  // namespace imgrectify
