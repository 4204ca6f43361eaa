#pragma once
// A row just above the status strip for what the last command found about the picture shown:
// one line of text, and for a hint a button that acts on it. Hidden while there is nothing to
// say; a line longer than the window is cut short with "…" and shown whole as its tooltip, so
// the row never makes the window wider.
#include <QFrame>
#include <functional>

class QPushButton;

namespace imgrectify {

class TElidedLabel;

class TNoticeRow : public QFrame {
    Q_OBJECT

public:
    explicit TNoticeRow(QWidget* parent = nullptr);

    // A line of text alone; an empty one hides the row.
    void ShowText(const QString& text);
    // A line with a button captioned `button` that runs fix when pressed.
    void ShowHint(const QString& text, const QString& button, std::function<void()> fix);
    void Clear();

    // The whole line, however much of it the row has room for.
    QString Text() const;
    // Whether the row shows a hint (its button) rather than a line alone.
    bool HintShown() const;
    // The hint's button; hidden when the row shows a line alone.
    QPushButton& FixButton() const { return *fix_; }

private:
    TElidedLabel* label_;
    QPushButton* fix_;
    std::function<void()> action_;
};

}  // namespace imgrectify
