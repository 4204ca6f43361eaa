// The desktop entry offers the program for every type it opens, and the scalable icon is the
// same picture as the sized ones.
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeDatabase>
#include <QPainter>
#include <QStringList>
#include <QSvgRenderer>
#include <cmath>

#include "picture/FormatRegistry.h"

namespace {

// The first MimeType= line wins, and mid(9) drops its nine-character key. Empty parts are skipped
// because such lists usually end in a semicolon. An unreadable file and a missing line both give
// an empty list, which the caller checks for.
QStringList DesktopEntryMimeTypes() {
    QFile file(QStringLiteral(IMGRECTIFY_DESKTOP_ENTRY));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1String("MimeType=")))
            return line.mid(9).split(u';', Qt::SkipEmptyParts);
    }
    return {};
}

TEST(DesktopEntry, ListsTheTypeOfEveryExtensionThatOpensIntoAPicture) {
    const QStringList listed = DesktopEntryMimeTypes();
    ASSERT_FALSE(listed.isEmpty());
    QMimeDatabase database;
    QStringList listedNames;  // aliases resolved to the database's own names
    for (const QString& type : listed) {
        const QMimeType known = database.mimeTypeForName(type);
        EXPECT_TRUE(known.isValid()) << type.toStdString() << " is not a known media type";
        listedNames << known.name();
    }
    const auto registry = imgrectify::TFileFormatRegistry::Standard();
    for (const auto& format : registry.Formats()) {
        if (format.graphicClass == imgrectify::TGraphicClass::TMetafile) continue;
        // MatchExtension looks at the name alone, so no such picture has to exist. An extension
        // the database does not know gives its default type, which fails below unless the entry
        // lists it.
        const QMimeType type = database.mimeTypeForFile(
            QStringLiteral("picture.") + QString::fromStdString(format.extension), QMimeDatabase::MatchExtension);
        EXPECT_TRUE(listedNames.contains(type.name()))
            << "*." << format.extension << " (" << type.name().toStdString() << ") is not in the desktop entry";
    }
}

// Peak signal-to-noise ratio in decibels over four channels; higher means more alike. Both images
// need the same size and at least one pixel. With every channel off by 8 the mean is 64 and the
// result about 30.1. Identical images would divide by zero, so they get 99.
double Psnr(const QImage& a, const QImage& b) {
    double squares = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q), qAlpha(p) - qAlpha(q)})
                squares += double(d) * d;
        }
    }
    const double mean = squares / (4.0 * a.width() * a.height());
    return mean == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mean);
}

TEST(ThemeIcons, ScalableIconDrawsTheSamePictureAsTheSizedOnes) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    // Qt reads this while the application object is built, so it must be set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QString dir = QStringLiteral(IMGRECTIFY_ICON_DIR);
    const QString id = QStringLiteral(IMGRECTIFY_APP_ID);
    QSvgRenderer svg(dir + "/scalable/apps/" + id + ".svg");
    ASSERT_TRUE(svg.isValid());
    for (int size : {32, 128, 256}) {
        QImage sized(QStringLiteral("%1/%2x%2/apps/%3.png").arg(dir).arg(size).arg(id));
        // A file that fails to load has no size and stops here, before Psnr walks both images with
        // one set of bounds.
        ASSERT_EQ(sized.size(), QSize(size, size));
        sized = sized.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QImage drawn(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, and the icon is blended onto them.
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        EXPECT_GT(Psnr(sized, drawn), 30.0) << size << " pixels";
    }
}

}  // namespace
