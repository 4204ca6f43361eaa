#pragma once
// The main window: three command buttons, two link labels and the scrollable picture area whose
// image control holds the working picture and carries the outline editor.
#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/CommandHistory.h"
#include "app/OutlineEditor.h"
#include "app/OutlineTool.h"
#include "detect/PageOutline.h"
#include "engine/ResampleFilter.h"
#include "document/PictureDocument.h"
#include "picture/PictureMetadata.h"

class QAbstractButton;
class QAction;
class QLabel;
class QScrollArea;
class QTimer;
class QToolButton;

namespace imgrectify {

class TCommitGate;
class TDesktop;
class TEnhanceChoice;
class TImageControl;
class TNoticeRow;
class TPageDetection;
class TPictureView;
class TPreviewPane;
class TStatusStrip;
class TStraightenChoices;

class TForm_main : public QMainWindow, public TOutlineHost {
    Q_OBJECT

public:
    // programPath is the program file whose version the title shows; desktop answers the
    // dialogs, shows the error box and opens addresses.
    TForm_main(const QString& programPath, std::unique_ptr<TDesktop> desktop, QWidget* parent = nullptr);
    ~TForm_main() override;

    // The handlers, named after their control and event.
    void BitBtn1Click();  // Open
    void BitBtn2Click();  // Correct
    void BitBtn3Click();  // Save
    // Picture pixel coordinates; onCorner tells whether the pointer is on a corner (by default
    // closer than HitRadius picture pixels; the view measures screen pixels).
    void img1MouseDown(int x, int y, const TCornerTest& onCorner = {});
    void img1MouseMove(int x, int y, const TCornerTest& onCorner = {});
    void img1MouseUp(int x, int y);
    void lbl1Click();
    void lbl2Click();

    // Replaces the working picture and what its file (at path) brought besides the pixels, sizes
    // the image control to it and forgets the outline.
    void InstallOpenedPicture(TBitmap picture, TPictureMetadata metadata = {}, std::string path = {});
    // Opens a file as Open does after its dialog (a file named at start or dropped); a failure
    // shows the error box and leaves the window as it was.
    void OpenFile(const std::string& path);

    // 增强 (Ctrl+E): the clean-up chosen in the status strip applied to the picture shown, in the
    // background, as one undo step; the outline stays. Nothing happens while 原图 is chosen.
    void EnhancePicture();
    // 添加到 PDF... (Ctrl+Shift+S): the picture shown added as the last page of a PDF document
    // the user names (made when missing), in the background. The window's own file, its name and
    // its unsaved mark stay as they were.
    void AddToPdf();
    // 向右旋转 (Ctrl+R, 1) and 向左旋转 (Ctrl+L, -1): turns the shown picture by quarter turns
    // clockwise, pixel for pixel, as one undo step; the outline goes.
    void TurnPicture(int quarterTurns);

    // Undo and redo of Correct and of the outline's steps (Ctrl+Z, Ctrl+Y / Ctrl+Shift+Z).
    void Undo();
    void Redo();
    const TCommandHistory& History() const { return history_; }
    // A corrected picture not saved yet.
    bool Modified() const { return document_.Modified(); }
    // The picture shown (without the outline), what its file brought, its name and choices.
    const TPictureDocument& Document() const { return document_; }

    const TOutlineState& Outline() const override { return outline_.State(); }
    const TImageControl& ImageControl() const { return *img1; }
    TPictureView& View() { return *view_; }
    TStatusStrip& StatusStrip() { return *strip_; }
    const TOutlineTool& OutlineTool() const { return *outlineTool_; }
    TStraightenChoices& StraightenChoices() { return *choices_; }
    TEnhanceChoice& EnhanceChoice() { return *enhance_; }
    QAction& AddToPdfAction() { return *addToPdf_; }

    // 自动检测 (Ctrl+D): looks for the page off the user-interface thread; the outline it finds
    // replaces the shown one as if it had been drawn.
    void DetectOutline();
    const TPageDetection& Detection() const { return *detection_; }
    QAbstractButton& DetectButton() { return *detectButton_; }
    // The choices in the detection button's menu, ticked or not.
    QAction& DetectAfterOpenBox() { return *detectAfterOpen_; }
    QAction& SnappingBox() { return *snapping_; }
    // The row above the strip: the estimated ratio of the picture shown, or the hint that the
    // last 矫正 by the edges squashed it, with its fix.
    TNoticeRow& Notice() { return *notice_; }

    // The narrowest the window gets; the links give way, cut short, below their own width.
    static constexpr int kMinimumWidth = 800;

    // The preview of the straightened outline in the picture area's corner, and its switch (in
    // 矫正's menu; remembered, off on a first run).
    TPreviewPane& Preview() { return *preview_; }
    QAction& PreviewAction() { return *previewAction_; }

private:
    void FormCreate();
    void CreateComponents();
    // Runs a handler; an exception leaving it is shown in the error box and the window goes on
    // with the state the handler reached.
    void Guarded(const std::function<void()>& handler);
    void RepaintOutline();
    void CreateViewKeys();
    void CreateCommandKeys();
    // The new commands' menus: 添加到 PDF... under 保存, 增强 under the strip's 增强 button.
    void CreateCommandMenus();
    void ShowPictureInfo();
    void UpdateTitle();
    // The folder of the document's file, where the open and save dialogs start; empty before any.
    QString DocumentFolder() const;
    // Shows the document's picture after it changed (fitted again when it is a new file's).
    void ShowDocumentPicture(bool newFile);
    TWindowState CurrentState() const;
    void RestoreState(TWindowState state);
    void Open(const std::string& path);
    // Asks about an unsaved corrected picture; false when the window should stay.
    bool MayClose();
    // Asks, when the shown picture is a result not saved, whether to save it first (保存 /
    // 不保存 / 取消): true when it may be replaced (saved, or the user gives it up).
    bool MayReplaceResult();

    // After a 矫正 by the edges whose region the camera estimate sees otherwise: the notice says
    // so, with a fix that makes that 矫正 again with 真实比例 as the same one undo step and keeps
    // 真实比例 as the choice. Any step since makes the hint stale: the notice then shows the
    // estimate alone (UpdateNotice).
    void ShowProportionHint(double trueRatio);
    void FixProportions();
    void UpdateNotice();
    // The links keep their place and give way, cut short, to a window narrower than them.
    void FitLinks();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:

    // TOutlineHost: the outline tool's way to the handlers.
    void OutlinePress(int x, int y, const TCornerTest& onCorner) override { img1MouseDown(x, y, onCorner); }
    void OutlineMove(int x, int y, const TCornerTest& onCorner) override { img1MouseMove(x, y, onCorner); }
    void OutlineRelease(int x, int y) override { img1MouseUp(x, y); }
    void NudgeCorner(int corner, int dx, int dy) override;

    void CreateDetectionControls();
    void CreatePreview();
    // Asks the preview for the outline as it is now (it ignores a request it already has).
    void UpdatePreview();
    void ApplyDetectedOutline(const TPageOutline& outline);
    // The corners 矫正 takes: the outline's, or for an outline detection proposed, where the
    // detected corners say for the chosen filter.
    std::array<TPointF, 4> CornersToCorrect(const TQuad& quad, TResampleFilter filter) const;
    // Drops the answer of a detection under way: a command is about to change the picture.
    void StopDetection();
    // Open, 矫正 and Save: the work off the user-interface thread, with no detection answer
    // landing in the meantime (the nested event loop would deliver it).
    void RunCommand(const std::function<void()>& work);
    // 矫正 and Save: the same, with 取消 offered once the work takes a while (RunCancellable).
    void RunCancellableCommand(std::function<void(TCommitGate&)> work);
    // The search for the page ended, or was given up: its progress and 取消 go.
    void DetectionEnded();

    QString programPath_;
    std::unique_ptr<TDesktop> desktop_;
    TOutlineEditor outline_;
    TCommandHistory history_;
    TPictureDocument document_;
    TWindowState pressState_;       // before the press that may start an outline step
    // The corner the last nudge moved, and the history's revision right after it: a nudge of the
    // same corner with nothing between joins that step.
    int nudgedCorner_ = 0;
    size_t nudgeRevision_ = 0;
    QString versionTitle_;          // the title without the file's name
    int detectedPictureId_ = 0;     // the picture the detection under way looks at
    // The last outline detection proposed, with the picture it was found on.
    std::optional<TPageOutline> proposedOutline_;
    int proposedPictureId_ = 0;

    QToolButton* BitBtn1 = nullptr;
    QToolButton* BitBtn2 = nullptr;
    QToolButton* BitBtn3 = nullptr;
    QLabel* lbl1 = nullptr;
    QLabel* lbl2 = nullptr;
    QScrollArea* scrlbx1 = nullptr;
    TImageControl* img1 = nullptr;
    TPictureView* view_ = nullptr;
    TStatusStrip* strip_ = nullptr;
    TOutlineTool* outlineTool_ = nullptr;  // owned by img1
    TPageDetection* detection_ = nullptr;
    QTimer* detectionOffer_ = nullptr;  // offers 取消 when the search takes a while
    QAbstractButton* detectButton_ = nullptr;
    QAction* detectAfterOpen_ = nullptr;
    QAction* snapping_ = nullptr;
    TNoticeRow* notice_ = nullptr;
    // The history's revision right after the 矫正 the shown hint is about, while it holds.
    std::optional<size_t> hintRevision_;
    double hintRatio_ = 0;
    TStraightenChoices* choices_ = nullptr;
    TEnhanceChoice* enhance_ = nullptr;
    QAction* addToPdf_ = nullptr;
    TPreviewPane* preview_ = nullptr;
    QAction* previewAction_ = nullptr;
};

}  // namespace imgrectify
