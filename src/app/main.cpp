// imgrectify: straightens a perspective-distorted region of a picture.
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Artwork.h"
#include "app/Desktop.h"
#include "app/QtTranslation.h"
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

// Maximizing is the window manager's job; on a bare X server (xvfb-run) there is none and the
// window would keep its restored size, so it is then given the screen's free area directly.
void ShowMaximized(QWidget& window) {
    window.showMaximized();
    QTimer::singleShot(500, &window, [&window] {
        const QScreen* screen = window.screen();
        if (screen == nullptr) return;
        const QRect available = screen->availableGeometry();
        const QSize shown = window.frameGeometry().size();
        if (shown.width() < available.width() * 9 / 10 || shown.height() < available.height() * 9 / 10)
            window.setGeometry(available);
    });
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
    imgrectify::InstallQtTranslation(application);
    imgrectify::TForm_main Form_main(QApplication::applicationFilePath(), imgrectify::MakeQtDesktop());
    ShowMaximized(Form_main);
    // "imgrectify FILE" opens FILE once the window is up, as Open would.
    if (argc > 1) {
        const std::string path = argv[1];
        QTimer::singleShot(0, &Form_main, [&Form_main, path] { Form_main.OpenFile(path); });
    }
    return application.exec();
}
