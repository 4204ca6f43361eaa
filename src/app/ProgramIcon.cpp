#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "app/Artwork.h"

namespace imgrectify {

namespace {

// One loudspeaker cabinet in the 128-unit drawing space: a dark box with two cones.
void DrawSpeaker(QPainter& p, qreal left) {
    p.setPen(QPen(QColor(0x20, 0x20, 0x24), 2));
    p.setBrush(QColor(0x45, 0x47, 0x50));
    p.drawRoundedRect(QRectF(left, 34, 20, 62), 3, 3);
    p.setBrush(QColor(0x15, 0x15, 0x18));
    p.drawEllipse(QPointF(left + 10, 50), 6, 6);
    p.drawEllipse(QPointF(left + 10, 76), 8, 8);
    p.setBrush(QColor(0x80, 0x82, 0x8A));
    p.drawEllipse(QPointF(left + 10, 50), 2, 2);
    p.drawEllipse(QPointF(left + 10, 76), 3, 3);
}

void DrawFlower(QPainter& p, QPointF centre, qreal petal) {
    p.setPen(QPen(QColor(0x2E, 0x8B, 0x2E), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(centre.x(), centre.y() + petal), QPointF(centre.x(), 90));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3C, 0xA8, 0x3C));
    p.drawEllipse(QRectF(centre.x() - 11, 78, 10, 5));
    p.drawEllipse(QRectF(centre.x() + 1, 74, 10, 5));
    p.setBrush(QColor(0xF0, 0x5A, 0x8C));
    for (int k = 0; k < 6; ++k) {
        p.save();
        p.translate(centre);
        p.rotate(60.0 * k);
        p.drawEllipse(QRectF(-petal / 2, -petal * 1.5, petal, petal * 1.3));
        p.restore();
    }
    p.setBrush(QColor(0xFF, 0xD2, 0x3F));
    p.drawEllipse(centre, petal * 0.55, petal * 0.55);
}

}  // namespace

void PaintProgramIcon(QPainter& p) {
    DrawSpeaker(p, 2);
    DrawSpeaker(p, 106);
    // The display: bezel, screen with sky and grass, then the stand.
    p.setPen(QPen(QColor(0x18, 0x18, 0x1C), 2));
    p.setBrush(QColor(0x2A, 0x2B, 0x30));
    p.drawRoundedRect(QRectF(25, 26, 78, 70), 4, 4);
    QLinearGradient sky(0, 31, 0, 91);
    sky.setColorAt(0, QColor(0x1E, 0x6F, 0xD9));
    sky.setColorAt(1, QColor(0x9E, 0xD2, 0xFF));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRect(QRectF(30, 31, 68, 60));
    p.setBrush(QColor(0xFF, 0xFF, 0xFF, 0xD0));
    p.drawEllipse(QRectF(36, 38, 18, 7));
    p.drawEllipse(QRectF(44, 35, 14, 8));
    p.setBrush(QColor(0x5C, 0xB8, 0x4A));
    p.drawRect(QRectF(30, 86, 68, 5));
    DrawFlower(p, QPointF(70, 60), 7);
    p.setBrush(QColor(0x2A, 0x2B, 0x30));
    p.drawRect(QRectF(58, 96, 12, 10));
    p.drawRoundedRect(QRectF(44, 104, 40, 6), 2, 2);
}

QImage ProgramIconImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / ProgramIconUnits, size / ProgramIconUnits);
    PaintProgramIcon(p);
    return image;
}

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128}) icon.addPixmap(QPixmap::fromImage(ProgramIconImage(size)));
    return icon;
}

}  // namespace imgrectify
