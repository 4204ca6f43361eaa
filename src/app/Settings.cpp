#include "app/Settings.h"

#include <cmath>

#include "app/ZoomSteps.h"

namespace imgrectify {

namespace {

constexpr char kZoomKey[] = "view/zoom";
constexpr char kFit[] = "fit";
constexpr char kDetectAfterOpenKey[] = "detect/afterOpen";
constexpr char kSnappingKey[] = "detect/snapping";
constexpr char kPreviewKey[] = "view/preview";
constexpr char kResamplingKey[] = "straighten/resample";
constexpr char kSizingKey[] = "straighten/aspect";
constexpr char kEnhancementKey[] = "straighten/enhance";

}  // namespace

// The user's configuration folder (XDG_CONFIG_HOME), imgrectify/imgrectify.conf.
TSettings::TSettings() : store_(QSettings::NativeFormat, QSettings::UserScope, "imgrectify", "imgrectify") {}

std::optional<TZoomChoice> TSettings::Zoom() const {
    const QString value = store_.value(kZoomKey).toString();
    if (value.isEmpty()) return std::nullopt;
    if (value == kFit) return TZoomChoice{true, 1.0};
    bool ok = false;
    const double factor = value.toDouble(&ok);
    // A hand-edited or damaged value counts as no choice.
    if (!ok || !std::isfinite(factor) || factor < kMinZoom || factor > kMaxZoom) return std::nullopt;
    return TZoomChoice{false, factor};
}

void TSettings::SetZoom(const TZoomChoice& choice) {
    store_.setValue(kZoomKey, choice.fit ? QString(kFit) : QString::number(choice.factor, 'g', 17));
}

bool TSettings::DetectAfterOpen() const { return store_.value(kDetectAfterOpenKey, false).toBool(); }
void TSettings::SetDetectAfterOpen(bool on) { store_.setValue(kDetectAfterOpenKey, on); }

bool TSettings::Snapping() const { return store_.value(kSnappingKey, false).toBool(); }
void TSettings::SetSnapping(bool on) { store_.setValue(kSnappingKey, on); }

bool TSettings::Preview() const { return store_.value(kPreviewKey, false).toBool(); }
void TSettings::SetPreview(bool on) { store_.setValue(kPreviewKey, on); }

QString TSettings::Resampling() const { return store_.value(kResamplingKey).toString(); }

void TSettings::SetResampling(const QString& name) { store_.setValue(kResamplingKey, name); }

QString TSettings::Sizing() const { return store_.value(kSizingKey).toString(); }

void TSettings::SetSizing(const QString& name) { store_.setValue(kSizingKey, name); }

QString TSettings::Enhancement() const { return store_.value(kEnhancementKey).toString(); }

void TSettings::SetEnhancement(const QString& name) { store_.setValue(kEnhancementKey, name); }

void TSettings::Clear() { store_.clear(); }

}  // namespace imgrectify
