// imgrectify: straightens a perspective-distorted region of a picture.
#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Artwork.h"
#include "app/BackgroundWork.h"
#include "app/Desktop.h"
#include "app/Language.h"
#include "app/StartOptions.h"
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

QStringList Arguments(int argc, char* argv[]) {
    QStringList arguments;
    for (int k = 1; k < argc; ++k) arguments << QString::fromLocal8Bit(argv[k]);
    return arguments;
}

// --help and --version answer at once, also without a display; true when one was asked.
bool AnsweredAtOnce(const imgrectify::TStartOptions& options) {
    if (options.help) std::fputs(imgrectify::StartUsageText(), stdout);
    else if (options.version) std::puts("imgrectify " IMGRECTIFY_VERSION);
    return options.help || options.version;
}

}  // namespace

int main(int argc, char* argv[]) {
    try {
        // Qt's own options (-platform, -style ...) are unknown here; they are parsed below, after
        // QApplication has taken them.
        if (AnsweredAtOnce(imgrectify::ParseStartOptions(Arguments(argc, argv)))) return 0;
    } catch (const imgrectify::EStartOptionError&) {
    }
    if (!DisplayAvailable()) {
        std::fputs("imgrectify: no display found; start it under one, e.g. xvfb-run -a imgrectify, "
                   "or straighten pictures with imgrectify-cli --help\n", stderr);
        return 1;
    }
    QApplication application(argc, argv);
    imgrectify::TStartOptions options;
    try {
        options = imgrectify::ParseStartOptions(QApplication::arguments().mid(1));
    } catch (const imgrectify::EStartOptionError& e) {
        std::fprintf(stderr, "imgrectify: %s\n%s", e.what(), imgrectify::StartUsageText());
        return 2;
    }
    if (AnsweredAtOnce(options)) return 0;
    imgrectify::InstallTranslations(
        application, options.language.value_or(imgrectify::PreferredLanguage(QLocale::system().uiLanguages())));
    QGuiApplication::setDesktopFileName(QStringLiteral(IMGRECTIFY_APP_ID));
    application.setWindowIcon(imgrectify::ProgramIcon());
    imgrectify::TForm_main Form_main(QApplication::applicationFilePath(), imgrectify::MakeQtDesktop());
    ShowMaximized(Form_main);
    // "imgrectify FILE" opens FILE once the window is up, as Open would.
    if (options.file) {
        const std::string path = QFile::encodeName(*options.file).toStdString();
        QTimer::singleShot(0, &Form_main, [&Form_main, path] { Form_main.OpenFile(path); });
    }
    const int status = application.exec();
    // A save or 矫正 given up may still be running; it must not outlive what it uses.
    imgrectify::WaitForAbandonedWork();
    return status;
}
