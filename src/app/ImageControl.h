#pragma once
// The image control (img1): holds the working picture, paints it unscaled from its top-left
// corner, and reports mouse press, move and release with integer picture coordinates. Mouse
// tracking is on, and Qt's implicit grab keeps moves coming while a button is held outside it.
#include <QWidget>
#include <vector>

#include "app/QuadOutline.h"
#include "picture/Bitmap.h"

namespace imgrectify {

class TImageControl : public QWidget {
    Q_OBJECT

public:
    // Size of the control before any picture is shown.
    static constexpr int kEmptySize = 105;

    explicit TImageControl(QWidget* parent = nullptr);

    const TBitmap& Picture() const { return picture_; }
    // For drawing into the picture; call RepaintOutlines or update() after.
    TBitmap& MutablePicture() { return picture_; }
    // Installs a new working picture and gives the control its size.
    void SetPicture(TBitmap picture);
    // Repaints the visible parts of the control the given outlines cover.
    void RepaintOutlines(const std::vector<TQuad>& outlines);

signals:
    void MouseDown(int x, int y);
    void MouseMove(int x, int y);
    void MouseUp(int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TBitmap picture_;
};

}  // namespace imgrectify
