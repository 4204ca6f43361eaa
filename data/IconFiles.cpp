// imgrectify-icon-files: writes the program's icon as the icon theme's files, drawn by the same
// code as the window's icon.
//   imgrectify-icon-files DIR NAME SIZE...
// makes DIR/<SIZE>x<SIZE>/apps/NAME.png for each SIZE and DIR/scalable/apps/NAME.svg.
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>
#include <cstdlib>

#include "app/Artwork.h"

namespace {

bool WritePng(const QString& dir, const QString& name, int size) {
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(dir).arg(size);
    return QDir().mkpath(folder) &&
           imgrectify::ProgramIconImage(size).save(folder + "/" + name + ".png", "PNG");
}

bool WriteSvg(const QString& dir, const QString& name) {
    const QString folder = dir + "/scalable/apps";
    if (!QDir().mkpath(folder)) return false;
    const int units = static_cast<int>(imgrectify::ProgramIconUnits);
    QSvgGenerator svg;
    svg.setFileName(folder + "/" + name + ".svg");
    svg.setSize(QSize(units, units));
    svg.setViewBox(QRect(0, 0, units, units));
    svg.setTitle(QStringLiteral("imgrectify"));
    QPainter painter;
    if (!painter.begin(&svg)) return false;
    painter.setRenderHint(QPainter::Antialiasing);
    imgrectify::PaintProgramIcon(painter);
    return painter.end();
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fputs("usage: imgrectify-icon-files DIR NAME SIZE...\n", stderr);
        return 2;
    }
    // Drawing needs the GUI module but never a screen: this runs during the build.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (int k = 3; k < argc; ++k) {
        const int size = std::atoi(argv[k]);
        if (size <= 0 || !WritePng(dir, name, size)) {
            std::fprintf(stderr, "imgrectify-icon-files: cannot write the %s-pixel icon in %s\n", argv[k], argv[1]);
            return 1;
        }
    }
    if (!WriteSvg(dir, name)) {
        std::fprintf(stderr, "imgrectify-icon-files: cannot write the scalable icon in %s\n", argv[1]);
        return 1;
    }
    return 0;
}
