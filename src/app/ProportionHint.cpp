// The hint after a 矫正 by the edges that probably squashed the page, and its one-click fix.
#include <QString>

#include "app/ImageControl.h"
#include "app/NoticeRow.h"
#include "app/StraightenChoices.h"
#include "app/Unit_main.h"

namespace imgrectify {

void TForm_main::ShowProportionHint(double trueRatio) {
    hintRevision_ = history_.Revision();
    hintRatio_ = trueRatio;
    UpdateNotice();
}

void TForm_main::UpdateNotice() {
    if (notice_ == nullptr || choices_ == nullptr) return;
    if (hintRevision_ && *hintRevision_ != history_.Revision()) hintRevision_.reset();
    if (!hintRevision_) return notice_->ShowText(choices_->EstimateText());
    notice_->ShowHint(tr("页面比例可能不对：真实比例约 %1:1").arg(QString::number(hintRatio_, 'f', 2)),
                      tr("改用真实比例"), [this] { Guarded([this] { FixProportions(); }); });
}

void TForm_main::FixProportions() {
    // Only while the 矫正 it is about is the last step, and not in the middle of a drag.
    if (!hintRevision_ || *hintRevision_ != history_.Revision() || !history_.CanUndo() || img1->Grabber() != nullptr)
        return;
    hintRevision_.reset();
    // That 矫正 taken back and made again: the history holds one step for the two.
    RestoreState(history_.Undo(CurrentState()));
    choices_->ChooseAspect(TAspectMode::Camera);
    BitBtn2Click();
}

}  // namespace imgrectify
