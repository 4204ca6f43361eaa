#include "app/StatusStrip.h"

#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <utility>
#include <cmath>

namespace imgrectify {

namespace {

// A field as wide as its longest usual text, so that it neither jumps as the text changes nor
// takes room from the strip's controls.
QLabel* Field(QWidget* parent, const QString& longest) {
    auto* label = new QLabel(parent);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(longest) + 8);
    return label;
}

}  // namespace

QString ZoomPercent(double zoom) {
    const double percent = std::round(zoom * 1000.0) / 10.0;
    return QString::number(percent, 'f', percent == std::round(percent) ? 0 : 1) + u'%';
}

TStatusStrip::TStatusStrip(QWidget* parent)
    : QStatusBar(parent), size_(Field(this, QStringLiteral("8888 × 8888"))), zoom_(Field(this, QStringLiteral("3200%"))),
      pointer_(Field(this, QStringLiteral("8888, 8888"))),
      progress_(new QProgressBar(this)), cancel_(new QToolButton(this)) {
    setSizeGripEnabled(true);
    addWidget(size_);
    addWidget(zoom_);
    addWidget(pointer_);
    progress_->setMaximumWidth(160);
    progress_->setTextVisible(false);
    progress_->hide();
    addWidget(progress_);
    cancel_->setText(tr("取消"));
    cancel_->setFocusPolicy(Qt::NoFocus);
    cancel_->hide();
    addWidget(cancel_);
    connect(cancel_, &QToolButton::clicked, this, [this] {
        const std::function<void()> onCancel = std::exchange(onCancel_, {});
        cancel_->hide();
        if (onCancel) onCancel();
    });
}

void TStatusStrip::AddControl(QWidget* control) { addPermanentWidget(control); }

void TStatusStrip::ShowPictureSize(int width, int height) {
    size_->setText(QString("%1 × %2").arg(width).arg(height));
}

void TStatusStrip::ShowZoom(double zoom) { zoom_->setText(ZoomPercent(zoom)); }

void TStatusStrip::ShowPointer(int x, int y) { pointer_->setText(QString("%1, %2").arg(x).arg(y)); }

void TStatusStrip::HidePointer() { pointer_->clear(); }

void TStatusStrip::ShowProgress(int percent) {
    if (percent < 0) progress_->setRange(0, 0);
    else progress_->setRange(0, 100), progress_->setValue(percent);
    progress_->show();
}

void TStatusStrip::HideProgress() { progress_->hide(); }

void TStatusStrip::OfferCancel(std::function<void()> onCancel) {
    onCancel_ = std::move(onCancel);
    cancel_->show();
}

void TStatusStrip::WithdrawCancel() {
    onCancel_ = {};
    cancel_->hide();
}

QString TStatusStrip::SizeText() const { return size_->text(); }
QString TStatusStrip::ZoomText() const { return zoom_->text(); }
QString TStatusStrip::PointerText() const { return pointer_->text(); }
bool TStatusStrip::ProgressShown() const { return progress_->isVisible(); }
QAbstractButton& TStatusStrip::CancelButton() const { return *cancel_; }

}  // namespace imgrectify
