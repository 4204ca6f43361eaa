#include "app/StraightenChoices.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <utility>

#include "app/CheckedTextDialog.h"
#include "app/Settings.h"
#include "engine/FilterTexts.h"
#include "engine/SizingModes.h"

namespace imgrectify {

namespace {

// The size selector's entries are the sizing table's rows, in its order.
int AspectIndex(TAspectMode mode) {
    const auto modes = SizingModes();
    for (size_t k = 0; k < modes.size(); ++k)
        if (modes[k].mode == mode) return static_cast<int>(k);
    return 0;
}

QString RatioName(double ratio) { return QString::number(ratio, 'g', 4) + ":1"; }

// The papers of the paper table whose names are words, as the window shows them; the ratios
// among them (4:3, 16:9) read the same in every language.
constexpr std::pair<const char*, const char*> kPaperLabels[] = {
    {"ISO A", QT_TRANSLATE_NOOP("imgrectify::TStraightenChoices", "ISO A 系列")},
    {"US Letter", QT_TRANSLATE_NOOP("imgrectify::TStraightenChoices", "美国信纸")},
    {"ID-1", QT_TRANSLATE_NOOP("imgrectify::TStraightenChoices", "证件卡")},
    {"square", QT_TRANSLATE_NOOP("imgrectify::TStraightenChoices", "正方形")},
};

std::optional<QString> AskWithDialog(QWidget* parent, const QString& title, const QString& prompt, const QString& text,
                                     const TStraightenChoices::TCheck& check) {
    TCheckedTextDialog dialog(parent, title, prompt, text, check);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Text();
}

}  // namespace

QString PaperLabel(std::string_view paper) {
    for (const auto& [name, label] : kPaperLabels)
        if (paper == name) return TStraightenChoices::tr(label);
    return QString::fromUtf8(paper.data(), qsizetype(paper.size()));
}

TStraightenChoices::TStraightenChoices(QWidget* parent)
    : QWidget(parent), filter_(new QComboBox(this)), aspect_(new QComboBox(this)) {
    ask = [this](const QString& title, const QString& prompt, const QString& text, const TCheck& check) {
        return AskWithDialog(this, title, prompt, text, check);
    };
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The selectors' entries say what they choose; their names go to the tooltips, which keeps
    // the strip narrow enough for an 800-pixel window.
    layout->addWidget(filter_);
    layout->addWidget(aspect_);
    filter_->setToolTip(tr("重采样"));
    aspect_->setToolTip(tr("尺寸"));
    filter_->setAccessibleName(tr("重采样"));
    aspect_->setAccessibleName(tr("尺寸"));
    // A typed ratio or size shows whole once chosen ("自定义比例 2.35:1"), not cut at the width
    // the entries had when the box was first shown.
    filter_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    aspect_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const TFilterRow& row : ResampleFilters()) filter_->addItem(tr(FilterTextOf(row.filter).label));
    for (const TSizingModeRow& row : SizingModes()) aspect_->addItem(tr(row.label));
    filter_->setFocusPolicy(Qt::ClickFocus);
    aspect_->setFocusPolicy(Qt::ClickFocus);

    const TSettings settings;
    // A damaged or unknown value counts as no choice.
    const auto filter = FilterNamed(settings.Resampling().toStdString());
    filter_->setCurrentIndex(static_cast<int>(filter.value_or(TResampleFilter::Exact)));
    const std::string aspect = settings.Sizing().toStdString();
    if (const auto sizing = AspectNamed(aspect)) sizing_ = *sizing;
    else if (const auto size = SizeNamed(aspect)) sizing_ = *size;
    if (sizing_.mode == TAspectMode::Size) sizeText_ = QString::fromStdString(aspect);
    if (sizing_.mode == TAspectMode::Fixed) ratioText_ = QString::fromStdString(aspect);
    ShowAspect();

    connect(filter_, &QComboBox::activated, this, &TStraightenChoices::FilterChosen);
    connect(aspect_, &QComboBox::activated, this, &TStraightenChoices::AspectChosen);
}

TStraightenOptions TStraightenChoices::Options() const {
    TStraightenOptions options;
    options.filter = ResampleFilters()[static_cast<size_t>(filter_->currentIndex())].filter;
    options.sizing = sizing_;
    return options;
}

void TStraightenChoices::ShowSizing(const TSizingResult& sizing) {
    QString text;
    if (sizing.estimatedRatio) {
        text = tr("估计比例 %1").arg(RatioName(*sizing.estimatedRatio));
        if (sizing.paper) text += tr("（%1）").arg(PaperLabel(*sizing.paper));
    }
    if (text == estimate_) return;
    estimate_ = text;
    emit EstimateChanged(estimate_);
}

void TStraightenChoices::ChooseAspect(TAspectMode mode) {
    sizing_ = TSizing{};
    sizing_.mode = mode;
    ShowAspect();
    Remember();
}

void TStraightenChoices::FilterChosen(int /*index*/) { Remember(); }

void TStraightenChoices::AspectChosen(int index) {
    const TAspectMode mode = SizingModes()[static_cast<size_t>(index)].mode;
    if (mode == TAspectMode::Fixed || mode == TAspectMode::Size) {
        const bool fixed = mode == TAspectMode::Fixed;
        const TCheck check = [fixed](const QString& typed) {
            const std::string text = typed.toStdString();
            const auto named = fixed ? AspectNamed(text) : SizeNamed(text);
            if (named && named->mode == (fixed ? TAspectMode::Fixed : TAspectMode::Size)) return QString();
            return fixed ? tr("“%1”不是比例：请输入用冒号隔开的两个正数，如 4:3 或 2.35:1").arg(typed)
                         : tr("“%1”不是尺寸：请输入用 x 隔开的两个正整数（像素），如 1200x800").arg(typed);
        };
        const auto answer = fixed ? ask(tr("自定义比例"), tr("宽:高（如 4:3）"), ratioText_, check)
                                  : ask(tr("指定尺寸"), tr("宽x高，像素（如 1200x800）"), sizeText_, check);
        const std::string text = answer.value_or(QString()).toStdString();
        const auto sizing = fixed ? AspectNamed(text) : SizeNamed(text);
        // Cancelled, or not a ratio or size: the choice stays as it was.
        if (!answer || !sizing || sizing->mode != mode) return ShowAspect();
        sizing_ = *sizing;
        (fixed ? ratioText_ : sizeText_) = *answer;
    } else {
        sizing_ = TSizing{};
        sizing_.mode = mode;
    }
    ShowAspect();
    Remember();
}

// The selector shows the chosen mode, with the ratio or size it stands for.
void TStraightenChoices::ShowAspect() {
    aspect_->setItemText(AspectIndex(TAspectMode::Fixed),
                         sizing_.mode == TAspectMode::Fixed ? tr("自定义比例 %1").arg(ratioText_) : tr(SizingModeRowOf(TAspectMode::Fixed).label));
    aspect_->setItemText(AspectIndex(TAspectMode::Size),
                         sizing_.mode == TAspectMode::Size ? tr("指定尺寸 %1").arg(sizeText_) : tr(SizingModeRowOf(TAspectMode::Size).label));
    aspect_->setCurrentIndex(AspectIndex(sizing_.mode));
}

void TStraightenChoices::Remember() const {
    TSettings settings;
    const std::string_view filter = FilterRowOf(Options().filter).name;
    settings.SetResampling(QString::fromUtf8(filter.data(), qsizetype(filter.size())));
    const std::string_view name = SizingModeRowOf(sizing_.mode).name;
    switch (sizing_.mode) {
        case TAspectMode::Fixed: settings.SetSizing(ratioText_); break;
        case TAspectMode::Size: settings.SetSizing(sizeText_); break;
        default: settings.SetSizing(QString::fromUtf8(name.data(), qsizetype(name.size()))); break;
    }
}

}  // namespace imgrectify
