#pragma once
// The straightening choices in the status strip: the resampling filter and how the result is
// sized, remembered between runs; on a first run the exact filter and the edge rule, so that
// Correct gives what it always gave. After a Correct that estimated the proportions, the
// estimated ratio (and the paper size it was snapped to) as a line for the window to show.
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "engine/StraightenRegion.h"

class QComboBox;

namespace imgrectify {

class TStraightenChoices : public QWidget {
    Q_OBJECT

public:
    explicit TStraightenChoices(QWidget* parent = nullptr);

    TStraightenOptions Options() const;
    // How the Correct that made the picture shown sized it: the estimated ratio in camera and
    // paper mode, nothing otherwise (EstimateChanged tells the new line).
    void ShowSizing(const TSizingResult& sizing);
    // Chooses a sizing that asks for no value (edges, camera, paper) and remembers it.
    void ChooseAspect(TAspectMode mode);

    QComboBox* FilterBox() const { return filter_; }
    QComboBox* AspectBox() const { return aspect_; }
    // "估计比例 0.7071:1（ISO A）", or empty.
    QString EstimateText() const { return estimate_; }

    // What is wrong with a typed ratio or size, for the user; empty when it is good.
    using TCheck = std::function<QString(const QString&)>;
    // Asks for a ratio ("4:3") or a size ("1200x800"): title, prompt, the current text and the
    // check a text must pass; nullopt when the user cancels. By default a dialog that stays open
    // with the check's message while the text does not pass; tests may answer it themselves.
    std::function<std::optional<QString>(const QString&, const QString&, const QString&, const TCheck&)> ask;

signals:
    void EstimateChanged(const QString& text);

private:
    void FilterChosen(int index);
    void AspectChosen(int index);
    void ShowAspect();
    void Remember() const;

    QComboBox* filter_;
    QComboBox* aspect_;
    QString estimate_;
    TSizing sizing_;
    // The ratio and size the user typed last, offered again.
    QString ratioText_ = "4:3";
    QString sizeText_ = "1200x800";
};

// The name of a paper the proportions were snapped to (PaperSizes), as the window shows it.
QString PaperLabel(std::string_view paper);

}  // namespace imgrectify
