#include "app/Loupe.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/PictureImage.h"

namespace imgrectify {

double LoupeMagnification(double zoom) { return std::max(4.0, 4.0 * zoom); }

TLoupe::TLoupe(QWidget* viewport) : QWidget(viewport) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    resize(kSide, kSide);
    hide();
}

QPoint TLoupe::PlaceFor(QPoint pointer, QSize viewport) {
    int x = pointer.x() + kGap;
    if (x + kSide > viewport.width() && pointer.x() - kGap - kSide >= 0) x = pointer.x() - kGap - kSide;
    int y = pointer.y() + kGap;
    if (y + kSide > viewport.height() && pointer.y() - kGap - kSide >= 0) y = pointer.y() - kGap - kSide;
    return {x, y};
}

void TLoupe::ShowAt(const TBitmap& picture, TPoint corner, TPoint previous, TPoint next, double magnification,
                    QPoint pointer) {
    picture_ = picture;  // shares the pixels
    corner_ = corner, previous_ = previous, next_ = next;
    magnification_ = magnification;
    move(PlaceFor(pointer, parentWidget()->size()));
    show();
    raise();
    update();
}

void TLoupe::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Highlight));
    const double m = magnification_;
    const double middle = kSide / 2.0;
    // Loupe position of a continuous picture position: the corner pixel's centre in the middle.
    const auto toLoupe = [&](double x, double y) {
        return QPointF((x - corner_.X - 0.5) * m + middle, (y - corner_.Y - 0.5) * m + middle);
    };
    const int reach = static_cast<int>(std::ceil(middle / m)) + 1;
    const QRect around = QRect(corner_.X - reach, corner_.Y - reach, 2 * reach + 1, 2 * reach + 1) &
                         QRect(0, 0, picture_.Width(), picture_.Height());
    if (!around.isEmpty()) {
        const QPointF topLeft = toLoupe(around.left(), around.top());
        painter.drawImage(QRectF(topLeft, QSizeF(around.width() * m, around.height() * m)), PictureArea(picture_, around));
    }

    const QPointF c = toLoupe(corner_.X + 0.5, corner_.Y + 0.5);
    const auto twoTone = [&](const QPointF& a, const QPointF& b) {
        painter.setPen(QPen(Qt::black, 3));
        painter.drawLine(a, b);
        painter.setPen(QPen(Qt::red, 1));
        painter.drawLine(a, b);
    };
    painter.setRenderHint(QPainter::Antialiasing);
    twoTone(c, toLoupe(previous_.X + 0.5, previous_.Y + 0.5));
    twoTone(c, toLoupe(next_.X + 0.5, next_.Y + 0.5));
    painter.setRenderHint(QPainter::Antialiasing, false);

    // Crosshair: a box around the corner's pixel and four arms that leave the pixel itself clear.
    const QRectF box(c.x() - m / 2 - 1, c.y() - m / 2 - 1, m + 2, m + 2);
    const double arm = m / 2 + 3;
    for (const auto& [colour, width] : {std::pair{QColor(Qt::black), 3}, std::pair{QColor(Qt::white), 1}}) {
        painter.setPen(QPen(colour, width));
        painter.drawRect(box);
        painter.drawLine(QPointF(0, c.y()), QPointF(c.x() - arm, c.y()));
        painter.drawLine(QPointF(c.x() + arm, c.y()), QPointF(kSide, c.y()));
        painter.drawLine(QPointF(c.x(), 0), QPointF(c.x(), c.y() - arm));
        painter.drawLine(QPointF(c.x(), c.y() + arm), QPointF(c.x(), kSide));
    }
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace imgrectify
