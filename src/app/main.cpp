// imgrectify: straightens a perspective-distorted region of a picture.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/Artwork.h"
#include "app/Desktop.h"
#include "app/Unit_main.h"

namespace {

// Without a display Qt would abort with a long message; say what to do instead, in one line.
bool DisplayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!DisplayAvailable()) {
        std::fputs("imgrectify: no display found; start it under one, e.g. xvfb-run -a imgrectify, "
                   "or straighten pictures with imgrectify-cli --help\n", stderr);
        return 1;
    }
    QApplication application(argc, argv);
    application.setWindowIcon(imgrectify::ProgramIcon());
    imgrectify::TForm_main Form_main(QApplication::applicationFilePath(), imgrectify::MakeQtDesktop());
    Form_main.showMaximized();
    return application.exec();
}
