#include "app/StartOptions.h"

namespace imgrectify {

namespace {

TLanguage ParseLanguage(const QString& value) {
    if (const auto language = LanguageNamed(value)) return *language;
    throw EStartOptionError(("--lang must be en or zh, not \"" + value + "\"").toStdString());
}

}  // namespace

TStartOptions ParseStartOptions(const QStringList& arguments) {
    TStartOptions options;
    bool operandsOnly = false;
    for (qsizetype k = 0; k < arguments.size(); ++k) {
        const QString& argument = arguments[k];
        if (operandsOnly || !argument.startsWith(u'-') || argument == u"-") {
            if (options.file) throw EStartOptionError(("unexpected argument \"" + argument + "\": the window opens one picture").toStdString());
            options.file = argument;
        } else if (argument == u"--") {
            operandsOnly = true;
        } else if (argument == u"--help" || argument == u"-h") {
            options.help = true;
        } else if (argument == u"--version") {
            options.version = true;
        } else if (argument == u"--lang") {
            if (k + 1 >= arguments.size()) throw EStartOptionError("option --lang needs a value");
            options.language = ParseLanguage(arguments[++k]);
        } else if (argument.startsWith(u"--lang=")) {
            options.language = ParseLanguage(argument.mid(7));
        } else {
            throw EStartOptionError(("unknown option \"" + argument + "\"").toStdString());
        }
    }
    return options;
}

const char* StartUsageText() {
    return "usage: imgrectify [--lang en|zh] [FILE]\n"
           "       imgrectify --help | --version\n"
           "\n"
           "Opens the window that straightens a perspective-distorted region of a picture,\n"
           "showing FILE when one is given.\n"
           "\n"
           "  --lang en|zh  the window's language; without it the window is in English when\n"
           "                the desktop's preferred languages put English before Chinese, and\n"
           "                in Chinese otherwise\n"
           "  --help        prints this text\n"
           "  --version     prints the program's version\n"
           "\n"
           "Without a display, imgrectify-cli straightens pictures from the command line.\n";
}

}  // namespace imgrectify
