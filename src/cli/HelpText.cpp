#include <string>
#include <string_view>

#include "cli/Commands.h"
#include "cli/FormatChoices.h"
#include "engine/FilterTexts.h"
#include "engine/SizingModes.h"
#include "enhance/Enhancement.h"
#include "ork/WordList.h"
#include "picture/FormatTable.h"
#include "picture/PdfPageLayout.h"

namespace imgrectify {

namespace {

// Help lines fit a terminal of 96 columns.
constexpr size_t kHelpWidth = 96;

// "      --option value (default): help.", continued indented below the option.
std::string ValueHelp(const std::string& option, std::string_view value, bool isDefault, const char* help) {
    // Continued four columns further in than the option.
    return WrappedText(option + " " + std::string(value) + (isDefault ? " (default): " : ": ") + help + ".",
                       "          ", kHelpWidth)
        .substr(4);
}

std::string FilterHelp() {
    std::string text;
    for (const TFilterRow& row : ResampleFilters())
        text += ValueHelp("--resample", row.name, &row == &ResampleFilters().front(), FilterTextOf(row.filter).help);
    return text + WrappedText("The smooth filters take decimal corners (x.5 is a pixel's centre, 0,0 the "
                              "picture's top-left corner).", "          ", kHelpWidth);
}

std::string AspectHelp() {
    std::string text;
    for (const TSizingModeRow& row : SizingModes()) {
        if (row.mode == TAspectMode::Size) text += ValueHelp("--size", "WxH", false, row.help);
        else text += ValueHelp("--aspect", row.name.empty() ? "W:H" : row.name, &row == &SizingModes().front(), row.help);
    }
    return text + WrappedText("Apart from --size, the longer side stays as the edges give it.", "          ",
                              kHelpWidth);
}

std::string EnhancementHelp() {
    std::string text = WrappedText("--enhance cleans the straightened picture up before it is saved:", "      ", kHelpWidth);
    for (const TEnhancementRow& row : Enhancements())
        text += ValueHelp("--enhance", row.name, row.mode == TEnhancement::None, std::string(row.help).c_str());
    return text;
}

}  // namespace

const char* UsageText() {
    static const std::string text =
        "usage: imgrectify-cli straighten INPUT OUTPUT --corners X1,Y1,X2,Y2,X3,Y3,X4,Y4|auto [--keep-order]\n"
        "           [--resample " + FilterChoices("|", "|") + "] [--aspect " + AspectChoices("|", "|") +
        "|W:H | --size WxH]\n"
        "           [--enhance " + EnhancementChoices("|", "|") + "] [--rotate 90|180|270]\n"
        "       imgrectify-cli straighten --corners ... [options] --out-dir DIR [--format " + FormatChoices("|", "|") +
        "] INPUT...\n"
        "       imgrectify-cli straighten --corners ... [options] --pdf DOCUMENT [--page " + PageChoiceNames("|") +
        "] [--strict] INPUT...\n"
        "       imgrectify-cli detect [--verbose] FILE...\n"
        "       imgrectify-cli info FILE...\n"
        "       imgrectify-cli --help | --version\n";
    return text.c_str();
}

const char* HelpText() {
    static const std::string text =
        "imgrectify-cli straightens a perspective-distorted region of a picture.\n"
        "\n"
        "  imgrectify-cli straighten INPUT OUTPUT --corners X1,Y1,X2,Y2,X3,Y3,X4,Y4 [--keep-order]\n"
        "      Straightens the quadrilateral with the four corners (picture pixels, x to the\n"
        "      right, y down; a corner may lie outside the picture, whose outside reads as\n"
        "      white) into an upright 24-bit picture and saves it under OUTPUT.\n" +
        WrappedText("The format follows OUTPUT's extension: " + SavedByExtension() + "; any other name is saved as " +
                        FallbackSaveFormat().name + " with \"." + FallbackSaveFormat().saveExtension +
                        "\" added. Prints the name written.",
                    "      ", kHelpWidth) +
        "      The corners are first ordered top-left, top-right, bottom-right, bottom-left;\n"
        "      --keep-order uses them in the order given. A picture whose file states an\n"
        "      orientation is first turned upright; its colour profile and camera data are\n"
        "      kept in a JPEG, PNG or WebP result.\n"
        "      --corners auto straightens the page found in the picture (as detect finds it);\n"
        "      a picture without a page fails with \"no page found\".\n"
        "\n"
        + FilterHelp() + AspectHelp() + EnhancementHelp() +
        "      --rotate 90|180|270: turns the result clockwise by so many degrees, pixel for\n"
        "          pixel, last (--size gives the size before the turn).\n"
        "\n"
        "  imgrectify-cli straighten --corners ... --out-dir DIR [--format " + FormatChoices("|", "|") +
        "] INPUT...\n"
        "      The same corners and options for every INPUT; each result goes to DIR under the input's\n"
        "      base name with the extension of --format (default: the input's own when it is\n"
        "      " + FormatChoices(", ", " or ") + ", else bmp). A failing input is reported and the others go on.\n"
        "\n"
        "  imgrectify-cli straighten --corners ... --pdf DOCUMENT [--page PAGE] [--strict] INPUT...\n"
        "      The same corners and options for every INPUT; the results become the pages of one\n"
        "      PDF document, in the order given, written when all are done. A failing input is\n"
        "      reported and left out; with --strict the document is then not written at all.\n"
        "      A result of at most 256 colours is kept losslessly (black and white at one bit a\n"
        "      pixel), any other as the JPEG a .jpg result would be, byte for byte; the colour\n"
        "      profile goes with it. An OUTPUT ending in .pdf, and --format pdf, give one-page\n"
        "      documents the same way.\n"
        "      --page auto (default): the sheet whose proportions the result has within 1% (A4,\n"
        "          Letter or the ID-1 card, turned as the result is), filled; else the result's\n"
        "          size at 300 dpi. fit: always the size at 300 dpi.\n"
        "          " + PageChoiceNames(", ").substr(std::string_view("auto, fit, ").size()) + ": that sheet,\n"
        "          the result as large as fits, centred.\n"
        "\n"
        "  imgrectify-cli detect [--verbose] FILE...\n"
        "      Finds the page (a sheet, card or screen with straight edges) in each picture and\n"
        "      prints FILE: X1,Y1,X2,Y2,X3,Y3,X4,Y4, its corners top-left, top-right,\n"
        "      bottom-right, bottom-left in picture pixels with two decimals. A picture without\n"
        "      a page gives FILE: no page found on stderr, and the exit status 1 at the end.\n"
        "      --verbose adds on stderr the best outline's confidence (0 to 1; below the\n"
        "      threshold it prints, no page) and its parts, and the strongest other outline\n"
        "      with what it lost on.\n"
        "\n"
        "  imgrectify-cli info FILE...\n"
        "      Prints WIDTHxHEIGHT FORMAT of each file as it loads (upright), for example\n"
        "      161x110 pf24bit.\n"
        "\n"
        "Pictures open from " + OpenedExtensions(", ", " and ") + " files.\n"
        "Exit status: 0 done, 1 a picture failed (message on stderr, nothing written for it),\n"
        "2 the command line is wrong.\n";
    return text.c_str();
}

}  // namespace imgrectify
