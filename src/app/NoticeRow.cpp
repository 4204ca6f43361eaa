#include "app/NoticeRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace imgrectify {

// A one-line label that cuts its text short to its width and then shows it whole as a tooltip.
class TElidedLabel : public QLabel {
public:
    explicit TElidedLabel(QWidget* parent) : QLabel(parent) {
        // The line gives way to a narrow window instead of widening it.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    void SetWholeText(const QString& text) {
        whole_ = text;
        Fit();
    }
    const QString& WholeText() const { return whole_; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        Fit();
    }

private:
    void Fit() {
        const QString shown = fontMetrics().elidedText(whole_, Qt::ElideRight, std::max(0, contentsRect().width()));
        setText(shown);
        setToolTip(shown == whole_ ? QString() : whole_);
    }

    QString whole_;
};

TNoticeRow::TNoticeRow(QWidget* parent) : QFrame(parent), label_(new TElidedLabel(this)), fix_(new QPushButton(this)) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 1, 6, 1);
    layout->addWidget(label_, 1);
    layout->addWidget(fix_);
    // Tab keeps going Open, Save, Correct, the picture.
    fix_->setFocusPolicy(Qt::NoFocus);
    connect(fix_, &QPushButton::clicked, this, [this] {
        // The fix may replace this very hint (and its function) while it runs.
        const std::function<void()> action = action_;
        if (action) action();
    });
    Clear();
}

// The window asks after every handler (each pointer move among them): what is shown already
// is left alone.
void TNoticeRow::ShowText(const QString& text) {
    if (text == Text() && !HintShown() && isHidden() == text.isEmpty()) return;
    if (text.isEmpty()) return Clear();
    label_->SetWholeText(text);
    fix_->hide();
    action_ = nullptr;
    show();
}

void TNoticeRow::ShowHint(const QString& text, const QString& button, std::function<void()> fix) {
    if (HintShown() && text == Text() && button == fix_->text()) return;
    label_->SetWholeText(text);
    fix_->setText(button);
    fix_->show();
    action_ = std::move(fix);
    show();
}

void TNoticeRow::Clear() {
    label_->SetWholeText({});
    fix_->hide();
    action_ = nullptr;
    hide();
}

QString TNoticeRow::Text() const { return label_->WholeText(); }

bool TNoticeRow::HintShown() const { return !fix_->isHidden(); }

}  // namespace imgrectify
