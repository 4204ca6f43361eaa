#pragma once
// The status strip at the window's bottom: the picture's size, the zoom, the pointer's picture
// pixel, and a progress indicator for long commands. Other controls join it with AddControl.
#include <QStatusBar>
#include <functional>

class QAbstractButton;
class QLabel;
class QProgressBar;
class QToolButton;

namespace imgrectify {

class TStatusStrip : public QStatusBar {
    Q_OBJECT

public:
    explicit TStatusStrip(QWidget* parent = nullptr);

    // Puts a control on the strip's right, after those added before.
    void AddControl(QWidget* control);

    void ShowPictureSize(int width, int height);
    void ShowZoom(double zoom);
    void ShowPointer(int x, int y);
    void HidePointer();
    // Progress 0..100, or -1 for work of unknown length.
    void ShowProgress(int percent);
    void HideProgress();
    // A 取消 button beside the progress indicator, calling onCancel when pressed (once: it then
    // goes); WithdrawCancel takes it away unpressed.
    void OfferCancel(std::function<void()> onCancel);
    void WithdrawCancel();

    // What the strip shows now, for tests and assistive tools.
    QString SizeText() const;
    QString ZoomText() const;
    QString PointerText() const;
    bool ProgressShown() const;
    QAbstractButton& CancelButton() const;

private:
    QLabel* size_;
    QLabel* zoom_;
    QLabel* pointer_;
    QProgressBar* progress_;
    QToolButton* cancel_;
    std::function<void()> onCancel_;
};

// "37.5%", "100%", "3200%": the zoom as a percentage with at most one decimal.
QString ZoomPercent(double zoom);

}  // namespace imgrectify
