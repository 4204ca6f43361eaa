#pragma once
// Every choice the window remembers between runs, in one place. Nothing stored means a first
// run: each getter then says "no choice made" and the window behaves as it always did.
// Add a setting as a key in Settings.cpp with a typed getter and setter here.
#include <QSettings>
#include <optional>

namespace imgrectify {

// How the picture is shown: fitted into the area, or at a fixed factor (1 = actual size).
struct TZoomChoice {
    bool fit = false;
    double factor = 1.0;
    friend bool operator==(const TZoomChoice&, const TZoomChoice&) = default;
};

class TSettings {
public:
    TSettings();

    std::optional<TZoomChoice> Zoom() const;
    void SetZoom(const TZoomChoice& choice);

    // Page detection runs after each Open (off until chosen).
    bool DetectAfterOpen() const;
    void SetDetectAfterOpen(bool on);
    // A corner dragged or Shift-nudged near a page corner snaps onto it (off until chosen).
    bool Snapping() const;
    void SetSnapping(bool on);
    // The preview of the straightened outline in the picture area's corner (off until chosen).
    bool Preview() const;
    void SetPreview(bool on);
    // The straightening choices by their command-line names: the filter ("lanczos") and the
    // sizing ("camera", "4:3", "1200x800"); empty when none was made.
    QString Resampling() const;
    void SetResampling(const QString& name);
    QString Sizing() const;
    void SetSizing(const QString& name);
    // The clean-up after straightening by its command-line name ("document"); empty when none
    // was made.
    QString Enhancement() const;
    void SetEnhancement(const QString& name);

    // Forgets every choice (tests start each window as a first run).
    void Clear();

private:
    QSettings store_;
};

}  // namespace imgrectify
