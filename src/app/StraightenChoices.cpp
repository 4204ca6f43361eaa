#include "app/StraightenChoices.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>

#include "app/Settings.h"

namespace imgrectify {

namespace {

// The filter selector's entries, in the order of the filter table.
const char* FilterLabel(TResampleFilter filter) {
    switch (filter) {
        case TResampleFilter::Exact: return "精确";
        case TResampleFilter::Linear: return "双线性";
        case TResampleFilter::Cubic: return "双三次";
        case TResampleFilter::Lanczos: return "Lanczos";
    }
    return "";
}

// The aspect selector's entries, by TAspectMode.
constexpr TAspectMode kAspectModes[] = {TAspectMode::Edges, TAspectMode::Camera, TAspectMode::Paper,
                                        TAspectMode::Fixed, TAspectMode::Size};
const char* AspectLabel(TAspectMode mode) {
    switch (mode) {
        case TAspectMode::Edges: return "按边长";
        case TAspectMode::Camera: return "真实比例";
        case TAspectMode::Paper: return "纸张";
        case TAspectMode::Fixed: return "自定义比例...";
        case TAspectMode::Size: return "指定尺寸...";
    }
    return "";
}

int AspectIndex(TAspectMode mode) {
    for (int k = 0; k < static_cast<int>(std::size(kAspectModes)); ++k)
        if (kAspectModes[k] == mode) return k;
    return 0;
}

QString RatioName(double ratio) { return QString::number(ratio, 'g', 4) + ":1"; }


std::optional<QString> AskWithDialog(QWidget* parent, const QString& title, const QString& label, const QString& text) {
    bool ok = false;
    const QString answer = QInputDialog::getText(parent, title, label, QLineEdit::Normal, text, &ok);
    if (!ok) return std::nullopt;
    return answer.trimmed();
}

}  // namespace

TStraightenChoices::TStraightenChoices(QWidget* parent)
    : QWidget(parent), filter_(new QComboBox(this)), aspect_(new QComboBox(this)), estimate_(new QLabel(this)) {
    ask = [this](const QString& title, const QString& label, const QString& text) {
        return AskWithDialog(this, title, label, text);
    };
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QString::fromUtf8("重采样"), this));
    layout->addWidget(filter_);
    layout->addWidget(new QLabel(QString::fromUtf8("尺寸"), this));
    layout->addWidget(aspect_);
    layout->addWidget(estimate_);
    for (const TFilterRow& row : ResampleFilters()) filter_->addItem(QString::fromUtf8(FilterLabel(row.filter)));
    for (TAspectMode mode : kAspectModes) aspect_->addItem(QString::fromUtf8(AspectLabel(mode)));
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
    if (!sizing.estimatedRatio) {
        estimate_->clear();
        return;
    }
    QString text = QString::fromUtf8("估计比例 ") + RatioName(*sizing.estimatedRatio);
    if (sizing.paper)
        text += QString::fromUtf8("（") + QString::fromUtf8(sizing.paper->data(), qsizetype(sizing.paper->size())) +
                QString::fromUtf8("）");
    estimate_->setText(text);
}

QString TStraightenChoices::EstimateText() const { return estimate_->text(); }

void TStraightenChoices::FilterChosen(int /*index*/) { Remember(); }

void TStraightenChoices::AspectChosen(int index) {
    const TAspectMode mode = kAspectModes[index];
    if (mode == TAspectMode::Fixed || mode == TAspectMode::Size) {
        const bool fixed = mode == TAspectMode::Fixed;
        const auto answer = fixed ? ask(QString::fromUtf8("自定义比例"), QString::fromUtf8("宽:高（如 4:3）"), ratioText_)
                                  : ask(QString::fromUtf8("指定尺寸"), QString::fromUtf8("宽x高，像素（如 1200x800）"), sizeText_);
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
                         QString::fromUtf8(sizing_.mode == TAspectMode::Fixed ? "自定义比例 " : "自定义比例...") +
                             (sizing_.mode == TAspectMode::Fixed ? ratioText_ : QString()));
    aspect_->setItemText(AspectIndex(TAspectMode::Size),
                         QString::fromUtf8(sizing_.mode == TAspectMode::Size ? "指定尺寸 " : "指定尺寸...") +
                             (sizing_.mode == TAspectMode::Size ? sizeText_ : QString()));
    aspect_->setCurrentIndex(AspectIndex(sizing_.mode));
    estimate_->clear();
}

void TStraightenChoices::Remember() const {
    TSettings settings;
    const std::string_view filter = FilterRowOf(Options().filter).name;
    settings.SetResampling(QString::fromUtf8(filter.data(), qsizetype(filter.size())));
    const char* const names[] = {"edges", "camera", "paper"};
    switch (sizing_.mode) {
        case TAspectMode::Fixed: settings.SetSizing(ratioText_); break;
        case TAspectMode::Size: settings.SetSizing(sizeText_); break;
        default: settings.SetSizing(names[AspectIndex(sizing_.mode)]); break;
    }
}

}  // namespace imgrectify
