#pragma once
// The straightening choices in the status strip: the resampling filter and how the result is
// sized, remembered between runs; on a first run the exact filter and the edge rule, so that
// Correct gives what it always gave. After a Correct that estimated the proportions, the
// estimated ratio (and the paper size it was snapped to).
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "engine/StraightenRegion.h"

class QComboBox;
class QLabel;

namespace imgrectify {

class TStraightenChoices : public QWidget {
    Q_OBJECT

public:
    explicit TStraightenChoices(QWidget* parent = nullptr);

    TStraightenOptions Options() const;
    // What the last Correct found: shows the estimated ratio in camera and paper mode, nothing
    // otherwise.
    void ShowSizing(const TSizingResult& sizing);

    QComboBox* FilterBox() const { return filter_; }
    QComboBox* AspectBox() const { return aspect_; }
    QString EstimateText() const;

    // Asks for a ratio ("4:3") or a size ("1200x800"): title, prompt and the current text; nullopt
    // when the user cancels. A dialog by default; tests answer it themselves.
    std::function<std::optional<QString>(const QString&, const QString&, const QString&)> ask;

private:
    void FilterChosen(int index);
    void AspectChosen(int index);
    void ShowAspect();
    void Remember() const;

    QComboBox* filter_;
    QComboBox* aspect_;
    QLabel* estimate_;
    TSizing sizing_;
    // The ratio and size the user typed last, offered again.
    QString ratioText_ = "4:3";
    QString sizeText_ = "1200x800";
};

}  // namespace imgrectify
