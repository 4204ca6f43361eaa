#pragma once
// The window program's command line: imgrectify [--lang en|zh] [FILE], --help, --version.
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

#include "app/Language.h"

namespace imgrectify {

struct TStartOptions {
    bool help = false;
    bool version = false;
    std::optional<TLanguage> language;  // unset: the desktop's
    std::optional<QString> file;        // the picture to open at start
};

// A wrong command line; the text names the argument at fault.
class EStartOptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// arguments excludes the program name and the options Qt took for itself.
TStartOptions ParseStartOptions(const QStringList& arguments);

// The English usage and help texts printed on a terminal.
const char* StartUsageText();

}  // namespace imgrectify
