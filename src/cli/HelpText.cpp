#include <string>

#include "cli/Commands.h"
#include "cli/FormatChoices.h"

namespace imgrectify {

const char* UsageText() {
    static const std::string text =
        "usage: imgrectify-cli straighten INPUT OUTPUT --corners X1,Y1,X2,Y2,X3,Y3,X4,Y4|auto [--keep-order]\n"
        "           [--resample exact|linear|cubic|lanczos] [--aspect edges|camera|paper|W:H | --size WxH]\n"
        "       imgrectify-cli straighten --corners ... [options] --out-dir DIR [--format " + FormatChoices("|", "|") +
        "] INPUT...\n"
        "       imgrectify-cli detect FILE...\n"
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
        "      white) into an upright 24-bit picture and saves it under OUTPUT. The format\n"
        "      follows OUTPUT's extension: .jpg or .jpeg JPEG, .png PNG, .bmp BMP, .webp WebP;\n"
        "      any other name is saved as BMP with \".bmp\" added. Prints the name written.\n"
        "      The corners are first ordered top-left, top-right, bottom-right, bottom-left;\n"
        "      --keep-order uses them in the order given. A picture whose file states an\n"
        "      orientation is first turned upright; its colour profile and camera data are\n"
        "      kept in a JPEG, PNG or WebP result.\n"
        "      --corners auto straightens the page found in the picture (as detect finds it);\n"
        "      a picture without a page fails with \"no page found\".\n"
        "\n"
        "      --resample exact (default): each result pixel is the source pixel at the rounded\n"
        "          position, averaged with the one at the truncated position: the defined result,\n"
        "          the same as the window's; corners must be integers.\n"
        "      --resample linear|cubic|lanczos: smooth filters, anti-aliased where the region is\n"
        "          shrunk; corners may be decimal (x.5 is a pixel's centre, 0,0 the picture's\n"
        "          top-left corner). lanczos is best for text and photos, cubic a little softer\n"
        "          and faster, linear the softest.\n"
        "      --aspect edges (default): the size follows the outline's edge lengths.\n"
        "      --aspect camera: the region's true width:height, worked out from the corners as\n"
        "          a camera saw them; paper: the same, snapped to ISO A, US Letter, ID card,\n"
        "          square, 4:3 or 16:9 when within 3%; W:H (as 210:297): a fixed ratio. The\n"
        "          longer side stays as the edges give it.\n"
        "      --size WxH: exactly this size in pixels.\n"
        "\n"
        "  imgrectify-cli straighten --corners ... --out-dir DIR [--format " + FormatChoices("|", "|") +
        "] INPUT...\n"
        "      The same corners and options for every INPUT; each result goes to DIR under the input's\n"
        "      base name with the extension of --format (default: the input's own when it is\n"
        "      " + FormatChoices(", ", " or ") + ", else bmp). A failing input is reported and the others go on.\n"
        "\n"
        "  imgrectify-cli detect FILE...\n"
        "      Finds the page (a sheet, card or screen with straight edges) in each picture and\n"
        "      prints FILE: X1,Y1,X2,Y2,X3,Y3,X4,Y4, its corners top-left, top-right,\n"
        "      bottom-right, bottom-left in picture pixels with two decimals. A picture without\n"
        "      a page gives FILE: no page found on stderr, and the exit status 1 at the end.\n"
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
