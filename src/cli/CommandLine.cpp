#include "cli/CommandLine.h"

#include <string_view>

#include "cli/CornerList.h"
#include "cli/FormatChoices.h"
#include "cli/UsageError.h"
#include "ork/Format.h"

namespace imgrectify {

namespace {

// Walks the arguments after the verb: options (with "--name value" or "--name=value"), and
// operands, everything after "--" being an operand.
class TArgumentReader {
public:
    explicit TArgumentReader(const std::vector<std::string>& args) : args_(args) {}

    bool Next() {
        if (++index_ >= args_.size()) return false;
        const std::string& arg = args_[index_];
        if (!optionsEnded_ && arg == "--") {
            optionsEnded_ = true;
            return Next();
        }
        isOption_ = !optionsEnded_ && arg.size() > 1 && arg[0] == '-';
        const size_t equals = isOption_ ? arg.find('=') : std::string::npos;
        name_ = arg.substr(0, equals);
        inlineValue_ = equals == std::string::npos ? std::nullopt
                                                   : std::optional(arg.substr(equals + 1));
        return true;
    }

    bool IsOption() const { return isOption_; }
    const std::string& Name() const { return name_; }
    const std::string& Operand() const { return args_[index_]; }

    std::string Value() {
        if (inlineValue_) return *inlineValue_;
        if (index_ + 1 >= args_.size()) throw EUsageError("option " + name_ + " needs a value");
        return args_[++index_];
    }

    void RejectValue() const {
        if (inlineValue_) throw EUsageError("option " + name_ + " takes no value");
    }

private:
    const std::vector<std::string>& args_;
    size_t index_ = 0;  // args_[0] is the verb
    bool optionsEnded_ = false;
    bool isOption_ = false;
    std::string name_;
    std::optional<std::string> inlineValue_;
};

const TFormatRow* ParseFormat(const std::string& text) {
    for (const TFormatRow* format : WrittenFormats()) {
        if (text == format->saveExtension) return format;
    }
    throw EUsageError(FormatText("--format must be %s, not \"%s\"", FormatChoices(", ", " or ").c_str(),
                                 text.c_str()));
}

TResampleFilter ParseFilter(const std::string& text) {
    if (const auto filter = FilterNamed(text)) return *filter;
    throw EUsageError(FormatText("--resample must be %s, not \"%s\"", FilterChoices(", ", " or ").c_str(),
                                 text.c_str()));
}

TEnhancement ParseEnhancement(const std::string& text) {
    if (const auto mode = EnhancementNamed(text)) return *mode;
    throw EUsageError(FormatText("--enhance must be %s, not \"%s\"", EnhancementChoices(", ", " or ").c_str(),
                                 text.c_str()));
}

TSizing ParseAspect(const std::string& text) {
    if (const auto sizing = AspectNamed(text)) return *sizing;
    throw EUsageError(FormatText("--aspect must be %s or W:H (as 4:3), not \"%s\"", AspectChoices(", ", ", ").c_str(),
                                 text.c_str()));
}

// A turn clockwise in degrees: 90, 180 or 270 (0 is none).
int ParseRotate(const std::string& text) {
    for (int turns = 0; turns < 4; ++turns) {
        if (text == std::to_string(turns * 90)) return turns;
    }
    throw EUsageError(FormatText("--rotate must be 90, 180 or 270 (degrees clockwise), not \"%s\"", text.c_str()));
}

TSizing ParseSize(const std::string& text) {
    if (const auto sizing = SizeNamed(text)) return *sizing;
    throw EUsageError(FormatText("--size must be WIDTHxHEIGHT in pixels (as 1200x800), not \"%s\"", text.c_str()));
}

TPageChoice ParsePage(const std::string& text) {
    if (const auto page = PageChoiceNamed(text)) return *page;
    throw EUsageError(FormatText("--page must be %s, not \"%s\"", PageChoiceNames(", ").c_str(), text.c_str()));
}

bool IsPdf(const TFormatRow& format) { return format.graphicClass == TGraphicClass::TPdfDocument; }

template <typename T>
void SetOnce(std::optional<T>& slot, T value, const std::string& option) {
    if (slot) throw EUsageError("option " + option + " given twice");
    slot = std::move(value);
}

TCliCommand ParseStraighten(const std::vector<std::string>& args) {
    TCliCommand command;
    command.verb = TCliVerb::Straighten;
    std::optional<std::string> corners;
    std::optional<TResampleFilter> filter;
    std::optional<TSizing> aspect;
    std::optional<TSizing> size;
    std::optional<TEnhancement> enhancement;
    std::optional<TPageChoice> page;
    std::optional<int> turns;
    std::vector<std::string> operands;
    TArgumentReader reader(args);
    while (reader.Next()) {
        if (!reader.IsOption()) {
            operands.push_back(reader.Operand());
        } else if (reader.Name() == "--corners") {
            SetOnce(corners, reader.Value(), reader.Name());
        } else if (reader.Name() == "--out-dir") {
            SetOnce(command.outDir, reader.Value(), reader.Name());
        } else if (reader.Name() == "--format") {
            SetOnce(command.format, ParseFormat(reader.Value()), reader.Name());
        } else if (reader.Name() == "--resample") {
            SetOnce(filter, ParseFilter(reader.Value()), reader.Name());
        } else if (reader.Name() == "--enhance") {
            SetOnce(enhancement, ParseEnhancement(reader.Value()), reader.Name());
        } else if (reader.Name() == "--aspect") {
            SetOnce(aspect, ParseAspect(reader.Value()), reader.Name());
        } else if (reader.Name() == "--size") {
            SetOnce(size, ParseSize(reader.Value()), reader.Name());
        } else if (reader.Name() == "--pdf") {
            SetOnce(command.pdf, reader.Value(), reader.Name());
        } else if (reader.Name() == "--page") {
            SetOnce(page, ParsePage(reader.Value()), reader.Name());
        } else if (reader.Name() == "--strict") {
            reader.RejectValue();
            command.strict = true;
        } else if (reader.Name() == "--rotate") {
            SetOnce(turns, ParseRotate(reader.Value()), reader.Name());
        } else if (reader.Name() == "--keep-order") {
            reader.RejectValue();
            command.keepOrder = true;
        } else {
            throw EUsageError(FormatText("unknown option \"%s\"", reader.Operand().c_str()));
        }
    }
    if (!corners) throw EUsageError("straighten needs --corners X1,Y1,X2,Y2,X3,Y3,X4,Y4 or --corners auto");
    if (aspect && size) throw EUsageError("--aspect and --size exclude each other: --size fixes both sides");
    command.choices.options.filter = filter.value_or(TResampleFilter::Exact);
    command.choices.options.sizing = size ? *size : aspect.value_or(TSizing{});
    command.choices.enhancement = enhancement.value_or(TEnhancement::None);
    command.choices.quarterTurns = turns.value_or(0);
    if (*corners == "auto") {
        command.autoCorners = true;
    } else {
        command.corners = ParseCorners(*corners, command.choices.options.filter == TResampleFilter::Exact);
    }
    command.page = page.value_or(TPageChoice{});
    if (command.pdf) {
        if (command.outDir) throw EUsageError("--pdf and --out-dir exclude each other: --pdf writes one document");
        if (command.format) throw EUsageError("--format is only for batches with --out-dir");
        if (command.pdf->empty()) throw EUsageError("--pdf needs a file name");
        if (operands.empty()) throw EUsageError("straighten --pdf needs at least one INPUT");
        command.inputs = std::move(operands);
        return command;
    }
    if (command.strict) throw EUsageError("--strict is only for documents written with --pdf");
    if (command.outDir) {
        if (command.outDir->empty()) throw EUsageError("--out-dir needs a folder name");
        if (page && !(command.format && IsPdf(**command.format))) {
            throw EUsageError("--page is only for PDF results (--pdf, --format pdf or an OUTPUT ending in .pdf)");
        }
        if (operands.empty()) throw EUsageError("straighten --out-dir needs at least one INPUT");
        command.inputs = std::move(operands);
        return command;
    }
    if (command.format) throw EUsageError("--format is only for batches with --out-dir");
    if (operands.size() < 2) throw EUsageError("straighten needs INPUT and OUTPUT");
    if (operands.size() > 2) {
        throw EUsageError(FormatText("unexpected argument \"%s\" (several inputs need --out-dir)",
                                     operands[2].c_str()));
    }
    // "-" reads as standard output to a person used to other tools, yet would be saved as "-.bmp".
    if (operands[1] == "-") {
        throw EUsageError("OUTPUT \"-\": results are not written to standard output; name a file (./- for one called \"-\")");
    }
    command.inputs = {operands[0]};
    command.output = operands[1];
    if (IsPdf(*ChooseSaveTarget(command.output).format)) {
        command.pdf = command.output;
    } else if (page) {
        throw EUsageError("--page is only for PDF results (--pdf, --format pdf or an OUTPUT ending in .pdf)");
    }
    return command;
}

// A verb whose arguments are files only.
TCliCommand ParseFiles(const std::vector<std::string>& args, TCliVerb verb) {
    TCliCommand command;
    command.verb = verb;
    TArgumentReader reader(args);
    while (reader.Next()) {
        if (reader.IsOption()) {
            if (verb == TCliVerb::Detect && reader.Operand() == "--verbose") {
                command.verbose = true;
                continue;
            }
            throw EUsageError(FormatText("unknown option \"%s\"", reader.Operand().c_str()));
        }
        command.inputs.push_back(reader.Operand());
    }
    if (command.inputs.empty()) throw EUsageError(args[0] + " needs at least one FILE");
    return command;
}

// --help and --version win wherever they stand before "--", so that adding them to any command
// line shows help instead of running it.
std::optional<TCliVerb> InformationRequest(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--") break;
        if (arg == "--help" || arg == "-h") return TCliVerb::Help;
        if (arg == "--version") return TCliVerb::Version;
    }
    return std::nullopt;
}

}  // namespace

TCliCommand ParseCommandLine(const std::vector<std::string>& args) {
    if (const auto request = InformationRequest(args)) {
        TCliCommand command;
        command.verb = *request;
        return command;
    }
    if (args.empty()) throw EUsageError("no command given");
    if (args[0] == "straighten") return ParseStraighten(args);
    if (args[0] == "info") return ParseFiles(args, TCliVerb::Info);
    if (args[0] == "detect") return ParseFiles(args, TCliVerb::Detect);
    throw EUsageError(FormatText("unknown command \"%s\"", args[0].c_str()));
}

}  // namespace imgrectify
