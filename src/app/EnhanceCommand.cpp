// 增强: the chosen clean-up on the picture shown, one undo step.
#include "app/BackgroundWork.h"
#include "app/EnhanceChoice.h"
#include "app/ImageControl.h"
#include "app/PictureView.h"
#include "app/Unit_main.h"

namespace imgrectify {

void TForm_main::EnhancePicture() {
    const TEnhancement mode = enhance_->Mode();
    // Not in the middle of a drag: the outline's step being made is not finished.
    if (mode == TEnhancement::None || document_.Picture().Empty() || img1->Grabber() != nullptr) return;
    const TBitmap source = document_.Picture();
    TBitmap enhanced;
    // Nothing of the window changes before the work has succeeded.
    RunCommand([&] { enhanced = Enhance(source, mode); });
    TWindowState before = CurrentState();
    document_.ReplacePicture(std::move(enhanced));
    // Every pixel stays where it was, so the outline does too.
    img1->SetPicture(document_.Picture());
    outline_.Restore(img1->MutablePicture(), before.outline);
    history_.Record(std::move(before));
    view_->PictureChanged(false);
    ShowPictureInfo();
    UpdateTitle();
}

}  // namespace imgrectify
