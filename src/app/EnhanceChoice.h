#pragma once
// The 增强 button in the status strip: its menu chooses the clean-up that Correct applies to its
// result (remembered between runs; 原图, none, on a first run, so that Correct gives what it
// always gave) and holds the command that applies the chosen clean-up to the picture shown
// (Ctrl+E), which is disabled while 原图 is chosen.
#include <QToolButton>

#include "enhance/Enhancement.h"

class QAction;
class QActionGroup;

namespace imgrectify {

class TEnhanceChoice : public QToolButton {
    Q_OBJECT

public:
    explicit TEnhanceChoice(QWidget* parent = nullptr);

    TEnhancement Mode() const { return mode_; }
    // The command 增强 (Ctrl+E); the window connects it and adds it to itself for the key.
    QAction* ApplyAction() const { return apply_; }
    QSize sizeHint() const override;

private:
    void Choose(TEnhancement mode);

    TEnhancement mode_ = TEnhancement::None;
    QActionGroup* modes_;
    QAction* apply_;
};

}  // namespace imgrectify
