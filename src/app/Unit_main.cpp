#include "app/Unit_main.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QLabel>
#include <QKeySequence>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <new>

#include "app/AppSettings.h"
#include "app/Artwork.h"
#include "app/BackgroundWork.h"
#include "app/Desktop.h"
#include "app/EnhanceChoice.h"
#include "app/ErrorBox.h"
#include "app/ImageControl.h"
#include "app/LinkLabel.h"
#include "app/Links.h"
#include "app/NoticeRow.h"
#include "app/PageDetection.h"
#include "app/PanTool.h"
#include "app/PictureView.h"
#include "app/PreviewPane.h"
#include "app/Settings.h"
#include "app/SnapTool.h"
#include "app/StatusStrip.h"
#include "app/StraightenChoices.h"
#include "detect/DetectedCorners.h"
#include "engine/StraightenRegion.h"
#include "ork/Error.h"
#include "ork/orkFile.h"
#include "picture/FormatRegistry.h"
#include "picture/PictureFiles.h"

namespace imgrectify {

namespace {

// How long a note in the status strip stays.
constexpr int kNoticeMillis = 5000;

QToolButton* CommandButton(QWidget* parent, const QString& caption, const QPixmap& glyph, int left) {
    auto* button = new QToolButton(parent);
    button->setText(caption);
    button->setIcon(QIcon(glyph));
    button->setIconSize(QSize(16, 16));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFocusPolicy(Qt::TabFocus);
    button->setGeometry(left, 9, 94, 60);
    return button;
}

// Every binding of a standard key on this desktop, and the extra sequences not among them (one
// shortcut per sequence: a sequence given twice would be ambiguous and do nothing).
QList<QKeySequence> StandardKeys(QKeySequence::StandardKey standard, const QList<QKeySequence>& extra) {
    QList<QKeySequence> keys = QKeySequence::keyBindings(standard);
    for (const QKeySequence& sequence : extra) {
        if (!keys.contains(sequence)) keys.append(sequence);
    }
    return keys;
}

QFrame* Panel(QWidget* parent, QFrame::Shadow shadow) {
    auto* panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | shadow);
    panel->setLineWidth(1);
    return panel;
}

}  // namespace

TForm_main::TForm_main(const QString& programPath, std::unique_ptr<TDesktop> desktop, QWidget* parent)
    : QMainWindow(parent), programPath_(programPath), desktop_(std::move(desktop)) {
    CreateComponents();
    FormCreate();
}

TForm_main::~TForm_main() = default;

void TForm_main::CreateComponents() {
    QFont font;
    font.setFamilies({"SimSun", "Noto Serif CJK SC"});
    font.setPixelSize(16);
    setFont(font);
    setWindowIcon(ProgramIcon());
    setWindowTitle(tr("星禾图像矫正工具"));
    resize(792, 352);

    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(client);

    QFrame* Panel1 = Panel(client, QFrame::Raised);
    Panel1->setFixedHeight(74);
    layout->addWidget(Panel1);
    lbl1 = new TLinkLabel(tr("到星禾软件工作室下载更多免费软件") + SiteHost, Panel1);
    lbl1->move(472, 9);
    lbl2 = new TLinkLabel(tr("联系作者定制自己需要的软件QQ：") + ContactNumber, Panel1);
    lbl2->move(472, 41);
    BitBtn1 = CommandButton(Panel1, tr("打开"), OpenGlyph(), 22);
    BitBtn2 = CommandButton(Panel1, tr("矫正"), CorrectGlyph(), 136);
    BitBtn3 = CommandButton(Panel1, tr("保存"), SaveGlyph(), 250);

    QFrame* Panel2 = Panel(client, QFrame::Sunken);
    layout->addWidget(Panel2, 1);
    auto* inner = new QVBoxLayout(Panel2);
    inner->setContentsMargins(0, 0, 0, 0);
    scrlbx1 = new QScrollArea(Panel2);
    scrlbx1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    scrlbx1->setFocusPolicy(Qt::NoFocus);
    scrlbx1->setWidgetResizable(false);
    scrlbx1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scrlbx1->viewport()->setBackgroundRole(QPalette::Highlight);
    scrlbx1->viewport()->setAutoFillBackground(true);
    inner->addWidget(scrlbx1);
    // What the last 矫正 found sits on its own row above the strip, so the strip keeps its width.
    notice_ = new TNoticeRow(client);
    layout->addWidget(notice_);
    img1 = new TImageControl;
    scrlbx1->setWidget(img1);
    view_ = new TPictureView(*scrlbx1, *img1);
    img1->SetGuard([this](const std::function<void()>& action) { Guarded(action); });
    img1->AddTool(std::make_unique<TPanTool>(*img1, [this](int dx, int dy) { view_->ScrollBy(dx, dy); }),
                  kToolOrderPan);
    auto outlineTool = std::make_unique<TOutlineTool>(*this, *img1);
    outlineTool_ = outlineTool.get();
    img1->AddTool(std::move(outlineTool), kToolOrderOutline);

    strip_ = new TStatusStrip(this);
    setStatusBar(strip_);
    choices_ = new TStraightenChoices(strip_);
    strip_->AddControl(choices_);
    enhance_ = new TEnhanceChoice(strip_);
    strip_->AddControl(enhance_);
    connect(choices_, &TStraightenChoices::EstimateChanged, this, [this] { UpdateNotice(); });
    connect(view_, &TPictureView::ZoomChanged, this, [this](double zoom) {
        strip_->ShowZoom(zoom);
        TSettings().SetZoom(view_->Choice());
        // At 100% the picture keeps its place at the area's top-left corner; at any other zoom
        // (fitted, above all) a picture smaller than the area sits in its middle.
        scrlbx1->setAlignment(zoom == 1.0 ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignCenter);
        // A pointer resting on the picture now rests on another pixel (Ctrl+0, Ctrl+1, keys).
        if (!strip_->PointerText().isEmpty()) img1->RenamePointedPixel();
    });
    connect(img1, &TImageControl::PointerAt, this, [this](QPoint p) {
        const QSize size = img1->PictureSize();
        if (p.x() >= 0 && p.y() >= 0 && p.x() < size.width() && p.y() < size.height()) strip_->ShowPointer(p.x(), p.y());
        else strip_->HidePointer();
    });
    connect(img1, &TImageControl::PointerLeft, strip_, &TStatusStrip::HidePointer);
    if (const auto zoom = TSettings().Zoom()) view_->Apply(*zoom);
    ShowPictureInfo();
    CreateViewKeys();
    CreateDetectionControls();

    // The picture area comes after the buttons, whose order stays Open, Save, Correct.
    CreateCommandKeys();
    CreateCommandMenus();
    CreatePreview();
    setAcceptDrops(true);
    // The window may be narrower than the links, which then give way, cut short (FitLinks); it
    // first opens wide enough for them as it always did. The picture area keeps some room.
    resize(std::max(width(), lbl1->geometry().right() + 9), height());
    setMinimumSize(kMinimumWidth, 74 + 120 + strip_->sizeHint().height());

    setTabOrder(BitBtn1, BitBtn3);
    setTabOrder(BitBtn3, BitBtn2);
    setTabOrder(BitBtn2, img1);
    BitBtn1->setFocus();

    connect(BitBtn1, &QToolButton::clicked, this, [this] { Guarded([this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QToolButton::clicked, this, [this] { Guarded([this] { BitBtn2Click(); }); });
    connect(BitBtn3, &QToolButton::clicked, this, [this] { Guarded([this] { BitBtn3Click(); }); });
    connect(static_cast<TLinkLabel*>(lbl1), &TLinkLabel::clicked, this, [this] { Guarded([this] { lbl1Click(); }); });
    connect(static_cast<TLinkLabel*>(lbl2), &TLinkLabel::clicked, this, [this] { Guarded([this] { lbl2Click(); }); });
}

void TForm_main::CreateViewKeys() {
    const auto key = [this](const QList<QKeySequence>& sequences, void (TPictureView::*action)()) {
        for (const QKeySequence& sequence : sequences) {
            connect(new QShortcut(sequence, this), &QShortcut::activated, view_, action);
        }
    };
    key({QKeySequence(Qt::CTRL | Qt::Key_0)}, &TPictureView::Fit);
    key({QKeySequence(Qt::CTRL | Qt::Key_1)}, &TPictureView::ActualSize);
    key(StandardKeys(QKeySequence::ZoomIn, {QKeySequence(Qt::CTRL | Qt::Key_Equal)}), &TPictureView::ZoomIn);
    key(StandardKeys(QKeySequence::ZoomOut, {}), &TPictureView::ZoomOut);
}

void TForm_main::CreateCommandKeys() {
    const auto key = [this](const QList<QKeySequence>& sequences, const std::function<void()>& action) {
        for (const QKeySequence& sequence : sequences) {
            connect(new QShortcut(sequence, this), &QShortcut::activated, this, action);
        }
    };
    key(StandardKeys(QKeySequence::Open, {}), [this] { BitBtn1->click(); });
    key(StandardKeys(QKeySequence::Save, {}), [this] { BitBtn3->click(); });
    key(StandardKeys(QKeySequence::Undo, {}), [this] { Guarded([this] { Undo(); }); });
    key({QKeySequence(Qt::CTRL | Qt::Key_R)}, [this] { Guarded([this] { TurnPicture(1); }); });
    key({QKeySequence(Qt::CTRL | Qt::Key_L)}, [this] { Guarded([this] { TurnPicture(-1); }); });
    // Both usual redo keys, whatever the desktop's standard is.
    key(StandardKeys(QKeySequence::Redo, {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}),
        [this] { Guarded([this] { Redo(); }); });
    // Enter on a focused button presses it, as Space does.
    for (QToolButton* button : {BitBtn1, BitBtn2, BitBtn3}) button->installEventFilter(this);
}

void TForm_main::CreateCommandMenus() {
    // 保存 keeps its click; its arrow opens the save commands.
    auto* saveMenu = new QMenu(BitBtn3);
    const QString saveKeys = QKeySequence(QKeySequence::Save).toString(QKeySequence::NativeText);
    // The keys are shown only: the shortcuts above already answer them.
    connect(saveMenu->addAction(tr("保存...") + u'\t' + saveKeys), &QAction::triggered, BitBtn3, &QToolButton::click);
    addToPdf_ = saveMenu->addAction(tr("添加到 PDF..."));
    addToPdf_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    addAction(addToPdf_);
    connect(addToPdf_, &QAction::triggered, this, [this] { Guarded([this] { AddToPdf(); }); });
    BitBtn3->setMenu(saveMenu);
    BitBtn3->setPopupMode(QToolButton::MenuButtonPopup);

    // 矫正 keeps its click too; its arrow turns the shown picture, for a page that came out lying
    // on its side.
    auto* correctMenu = new QMenu(BitBtn2);
    connect(correctMenu->addAction(tr("矫正")), &QAction::triggered, BitBtn2, &QToolButton::click);
    const auto turn = [this, correctMenu](const QString& caption, Qt::Key key, int quarterTurns) {
        const QString keys = QKeySequence(Qt::CTRL | key).toString(QKeySequence::NativeText);
        connect(correctMenu->addAction(caption + u'\t' + keys), &QAction::triggered, this,
                [this, quarterTurns] { Guarded([this, quarterTurns] { TurnPicture(quarterTurns); }); });
    };
    turn(tr("向左旋转"), Qt::Key_L, -1);
    turn(tr("向右旋转"), Qt::Key_R, 1);
    BitBtn2->setMenu(correctMenu);
    BitBtn2->setPopupMode(QToolButton::MenuButtonPopup);

    QAction* enhance = enhance_->ApplyAction();
    addAction(enhance);
    connect(enhance, &QAction::triggered, this, [this] { Guarded([this] { EnhancePicture(); }); });
}

bool TForm_main::eventFilter(QObject* watched, QEvent* event) {
    auto* button = qobject_cast<QToolButton*>(watched);
    if (button != nullptr && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat()) {
            button->click();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm_main::CreateDetectionControls() {
    detection_ = new TPageDetection(this);
    auto* detect = new QToolButton(strip_);
    detect->setText(tr("自动检测"));
    detect->setToolTip(tr("找出照片中的页面轮廓 (Ctrl+D)"));
    detect->setFocusPolicy(Qt::NoFocus);
    detectButton_ = detect;
    // The two choices live under the button's arrow, so that the strip fits a narrow window.
    auto* menu = new QMenu(detect);
    menu->setToolTipsVisible(true);
    QAction* afterOpen = menu->addAction(tr("打开后自动检测"));
    afterOpen->setCheckable(true);
    afterOpen->setChecked(TSettings().DetectAfterOpen());
    detectAfterOpen_ = afterOpen;
    QAction* snapping = menu->addAction(tr("吸附到页角"));
    snapping->setToolTip(tr("拖动或按住 Shift 微调的角点落到附近的页角上（按住 Alt 暂不吸附）"));
    snapping->setCheckable(true);
    snapping->setChecked(TSettings().Snapping());
    snapping_ = snapping;
    detect->setMenu(menu);
    detect->setPopupMode(QToolButton::MenuButtonPopup);
    strip_->AddControl(detect);
    connect(detect, &QToolButton::clicked, this, [this] { Guarded([this] { DetectOutline(); }); });
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this);
    connect(shortcut, &QShortcut::activated, this, [this] { Guarded([this] { DetectOutline(); }); });
    connect(afterOpen, &QAction::toggled, this, [](bool on) { TSettings().SetDetectAfterOpen(on); });
    connect(snapping, &QAction::toggled, this, [](bool on) { TSettings().SetSnapping(on); });
    // A long search can be given up: its answer is then dropped, and the picture stays as it is.
    detectionOffer_ = new QTimer(this);
    detectionOffer_->setSingleShot(true);
    detectionOffer_->setTimerType(Qt::PreciseTimer);
    connect(detectionOffer_, &QTimer::timeout, this, [this] {
        if (!detection_->Running()) return;
        strip_->OfferCancel([this] {
            StopDetection();
            strip_->showMessage(tr("已取消"), kNoticeMillis);
        });
    });
    connect(detection_, &TPageDetection::Found, this, [this](const TPageOutline& outline) {
        DetectionEnded();
        Guarded([this, outline] { ApplyDetectedOutline(outline); });
    });
    connect(detection_, &TPageDetection::NotFound, this, [this] {
        DetectionEnded();
        if (detectedPictureId_ != document_.PictureId()) return;
        strip_->showMessage(tr("未找到页面"), kNoticeMillis);
    });
    img1->AddTool(std::make_unique<TSnapTool>(*this, *img1, [snapping] { return snapping->isChecked(); },
                                              [this] { return outlineTool_->Selected(); }),
                  kToolOrderSnap);
}

void TForm_main::CreatePreview() {
    preview_ = new TPreviewPane(scrlbx1->viewport());
    preview_->SetEnabled(TSettings().Preview());
    QMenu* menu = BitBtn2->menu();
    menu->addSeparator();
    previewAction_ = menu->addAction(tr("显示预览"));
    previewAction_->setToolTip(tr("在图片区的右下角显示矫正后的样子，随角点移动更新"));
    previewAction_->setCheckable(true);
    previewAction_->setChecked(preview_->Enabled());
    connect(previewAction_, &QAction::toggled, this, [this](bool on) {
        TSettings().SetPreview(on);
        preview_->SetEnabled(on);
        UpdatePreview();
    });
    // Queued: a choice's own handler (a dialog for a ratio) has settled the options by then.
    for (QComboBox* box : {choices_->FilterBox(), choices_->AspectBox()}) {
        connect(box, &QComboBox::activated, this, &TForm_main::UpdatePreview, Qt::QueuedConnection);
        connect(box, &QComboBox::currentIndexChanged, this, &TForm_main::UpdatePreview, Qt::QueuedConnection);
    }
}

void TForm_main::UpdatePreview() {
    if (preview_ == nullptr || !preview_->Enabled()) return;
    const TOutlineState& outline = outline_.State();
    const TStraightenOptions options = choices_->Options();
    std::optional<std::array<TPointF, 4>> corners;
    if ((outline.QuadShown || outline.QuadDragging) && outline.Quad.X1 != -1) {
        corners = CornersToCorrect(outline.Quad, options.filter);
    }
    // The corner being moved stays in sight.
    const int moving = outline.QuadDragging ? 3 : outline.ActiveCorner;
    std::optional<QPoint> held;
    if (moving != 0) held = img1->mapTo(scrlbx1->viewport(), img1->Mapping().Anchor(outline.Quad.Corner(moving)).toPoint());
    preview_->KeepClearOf(held);
    preview_->Request(document_.Picture(), document_.PictureId(), corners,
                      OptionsForPicture(options, document_.State().metadata, document_.PhotoAsTaken()));
}

void TForm_main::DetectOutline() {
    if (document_.Picture().Empty()) return;
    strip_->ShowProgress(-1);
    detectedPictureId_ = document_.PictureId();
    detection_->Start(document_.Picture());
    detectionOffer_->start(kCancelOfferMillis);
}

void TForm_main::StopDetection() {
    detection_->Cancel();
    DetectionEnded();
}

void TForm_main::DetectionEnded() {
    detectionOffer_->stop();
    strip_->WithdrawCancel();
    strip_->HideProgress();
}

void TForm_main::RunCommand(const std::function<void()>& work) {
    StopDetection();
    RunInBackground(*strip_, work);
}

void TForm_main::RunCancellableCommand(std::function<void(TCommitGate&)> work) {
    StopDetection();
    RunCancellable(*strip_, std::move(work));
}

void TForm_main::ApplyDetectedOutline(const TPageOutline& outline) {
    // An outline found on another picture (one since corrected, undone or opened) means nothing here.
    if (detectedPictureId_ != document_.PictureId()) return;
    // A drag in progress wins over a late answer.
    if (outline_.State().QuadDragging || outline_.State().ActiveCorner != 0) return;
    proposedOutline_ = outline;
    proposedPictureId_ = document_.PictureId();
    TQuad quad;
    const std::array<TPoint, 4> corners = WholePixelCorners(outline);
    for (int i = 0; i < 4; ++i) quad.SetCorner(i + 1, corners[static_cast<size_t>(i)].X, corners[static_cast<size_t>(i)].Y);
    TWindowState before = CurrentState();
    TBitmap& picture = img1->MutablePicture();
    if (outline_.Drawn()) outline_.Toggle(picture);
    TOutlineState shown;
    shown.Quad = quad;
    shown.QuadShown = true;
    outline_.Restore(picture, shown);
    history_.Record(std::move(before));
}

void TForm_main::ShowPictureInfo() {
    const QSize size = img1->PictureSize();
    strip_->ShowPictureSize(size.width(), size.height());
    strip_->ShowZoom(view_->Zoom());
}

void TForm_main::FormCreate() {
    const std::string version = GetFileVersionString(QFile::encodeName(programPath_).toStdString());
    versionTitle_ = tr("星禾图像矫正工具 版本") + QString::fromStdString(version);
    UpdateTitle();
}

void TForm_main::UpdateTitle() {
    QString title = versionTitle_;
    const QString path = QString::fromStdString(document_.Path());
    if (!path.isEmpty()) title += " - " + QFileInfo(path).fileName();
    if (Modified()) title += " *";
    setWindowTitle(title);
}

QString TForm_main::DocumentFolder() const {
    const QString path = QString::fromStdString(document_.Path());
    return path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
}

void TForm_main::Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const TWorkCancelled&) {
        // Given up by the user: nothing to report but that.
        strip_->showMessage(tr("已取消"), kNoticeMillis);
    } catch (const std::exception&) {
        desktop_->ShowError(this, ErrorBoxCaption(programPath_), ErrorBoxMessage(std::current_exception()));
    }
    RepaintOutline();
    UpdateNotice();
    UpdatePreview();
}

void TForm_main::RepaintOutline() { img1->RepaintOutlines(outline_.TakeChangedOutlines()); }

void TForm_main::ShowDocumentPicture(bool newFile) {
    img1->SetPicture(document_.Picture());
    view_->PictureChanged(newFile);
    ShowPictureInfo();
    UpdateTitle();
    choices_->ShowSizing(document_.State().sizing);
    UpdatePreview();
}

void TForm_main::InstallOpenedPicture(TBitmap picture, TPictureMetadata metadata, std::string path) {
    StopDetection();
    TWindowState before = CurrentState();
    document_.Open({std::move(picture), std::move(metadata)}, std::move(path));
    outline_.ResetForOpen();
    // Open is a step like any other: undo brings the picture before it back, as far as the
    // history's steps and bytes reach. Before the first picture there is nothing to go back to.
    if (before.document.picture.Empty()) history_.Clear();
    else history_.Record(std::move(before));
    ShowDocumentPicture(true);
}

void TForm_main::Open(const std::string& path) {
    // Loading either gives the whole new picture or throws, leaving everything as it was.
    TPictureFile file;
    RunCommand([&] { file = LoadPicture(path); });
    InstallOpenedPicture(std::move(file.picture), std::move(file.metadata),
                         QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString());
    if (detectAfterOpen_->isChecked()) DetectOutline();
}

void TForm_main::OpenFile(const std::string& path) {
    Guarded([&] {
        if (MayReplaceResult()) Open(path);
    });
}

void TForm_main::BitBtn1Click() {
    if (!MayReplaceResult()) return;
    const auto name = desktop_->OpenPictureName(
        this, SplitDialogFilter(TFileFormatRegistry::Standard().OpenDialogFilter()), DocumentFolder());
    if (!name) return;
    Open(*name);
}

void TForm_main::BitBtn2Click() {
    const TQuad quad = outline_.State().Quad;
    if (quad.X1 == -1) return;
    TWindowState before = CurrentState();
    outline_.ResetForCorrect(img1->MutablePicture());
    RepaintOutline();

    TStraightening choices;
    choices.options = choices_->Options();
    choices.enhancement = enhance_->Mode();
    const std::array<TPointF, 4> corners = CornersToCorrect(quad, choices.options.filter);
    document_.SetChoices(choices);
    // The work reads its own copy of the document: the window may repaint meanwhile, and a
    // straightening given up still holds it until its next band of rows.
    auto result = std::make_shared<TStraightened>();
    try {
        RunCancellableCommand([document = document_, corners, result](TCommitGate& gate) {
            TStraightened made = document.Straighten(corners, TCornerOrder::Sort);
            if (gate.Commit()) *result = std::move(made);
        });
    } catch (const TWorkCancelled&) {
        // Everything as before the press, the outline too.
        RestoreState(std::move(before));
        throw;
    }
    history_.Record(std::move(before));
    document_.ReplacePicture(std::move(result->picture), result->sizing);
    ShowDocumentPicture(false);
    if (result->trueRatio) ShowProportionHint(*result->trueRatio);
}

std::array<TPointF, 4> TForm_main::CornersToCorrect(const TQuad& quad, TResampleFilter filter) const {
    std::array<TPoint, 4> outline;
    for (int i = 0; i < 4; ++i) outline[static_cast<size_t>(i)] = quad.Corner(i + 1);
    if (proposedOutline_ && proposedPictureId_ == document_.PictureId()) return CornersToStraighten(outline, *proposedOutline_, filter);
    std::array<TPointF, 4> corners;
    for (size_t i = 0; i < corners.size(); ++i) corners[i] = ToPointF(outline[i]);
    return corners;
}

void TForm_main::TurnPicture(int quarterTurns) {
    if (document_.Picture().Empty() || img1->Grabber() != nullptr) return;
    TWindowState before = CurrentState();
    TPictureDocument turned = document_;
    RunCommand([&] { turned.Turn(quarterTurns); });
    // The outline's corners name places of the picture before the turn.
    outline_.ResetForCorrect(img1->MutablePicture());
    outline_.ResetForOpen();
    RepaintOutline();
    history_.Record(std::move(before));
    document_ = std::move(turned);
    ShowDocumentPicture(false);
}

TWindowState TForm_main::CurrentState() const { return {document_.State(), outline_.State()}; }

void TForm_main::RestoreState(TWindowState state) {
    const bool samePicture = state.document.pictureId == document_.PictureId();
    // Only the outline changes: take the drawn one out of the picture's pixels.
    if (samePicture && outline_.Drawn()) outline_.Toggle(img1->MutablePicture());
    document_.Restore(std::move(state.document));
    if (!samePicture) img1->SetPicture(document_.Picture());
    outline_.Restore(img1->MutablePicture(), state.outline);
    if (!samePicture) view_->PictureChanged(false);
    ShowPictureInfo();
    UpdateTitle();
    choices_->ShowSizing(document_.State().sizing);
    UpdatePreview();
}

void TForm_main::Undo() {
    // Not in the middle of a drag: the step being made is not finished.
    if (!history_.CanUndo() || img1->Grabber() != nullptr) return;
    RestoreState(history_.Undo(CurrentState()));
}

void TForm_main::Redo() {
    if (!history_.CanRedo() || img1->Grabber() != nullptr) return;
    RestoreState(history_.Redo(CurrentState()));
}

void TForm_main::BitBtn3Click() {
    const auto name = desktop_->SavePictureName(this, SaveDialogFileTypes(), DocumentFolder());
    if (!name) return;
    // The document's picture never holds the outline: its lines are for editing, not the result.
    const TBitmap picture = document_.Picture();
    const int savedId = document_.PictureId();
    const TPictureMetadata metadata = document_.MetadataToSave();
    auto written = std::make_shared<std::string>();
    // A big PNG is filtered on every core. The file is written only once the encoding is done
    // and the save was not given up meanwhile, so a cancelled save leaves no file behind.
    RunCancellableCommand([picture, name = *name, metadata, written](TCommitGate& gate) {
        const TEncodedPicture encoded = EncodePictureFile(picture, name, metadata, 0);
        if (!gate.Commit()) return;
        ReplaceFileAtomically(encoded.fileName, encoded.bytes);
        *written = encoded.fileName;
    });
    document_.Saved(savedId, QFileInfo(QString::fromStdString(*written)).absoluteFilePath().toStdString());
    UpdateTitle();
}

bool TForm_main::MayClose() { return !BackgroundWorkRunning() && MayReplaceResult(); }

bool TForm_main::MayReplaceResult() {
    if (!Modified()) return true;
    switch (desktop_->AskSaveChanges(this, versionTitle_)) {
        case TSaveAnswer::Discard: return true;
        case TSaveAnswer::Cancel: return false;
        case TSaveAnswer::Save:
            Guarded([this] { BitBtn3Click(); });
            return !Modified();  // a cancelled or failed save keeps the window
    }
    return false;
}

void TForm_main::closeEvent(QCloseEvent* event) {
    if (MayClose()) event->accept();
    else event->ignore();
}

void TForm_main::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FitLinks();
}

void TForm_main::FitLinks() {
    for (QLabel* link : {lbl1, lbl2}) {
        // The top panel spans the window, whose width is known before the panel is laid out; a
        // whole link ends 9 pixels before the window's right edge, as when the window was sized to it.
        const int room = std::max(0, width() - link->x() - 8);
        link->resize(std::min(link->sizeHint().width(), room), link->sizeHint().height());
    }
}

void TForm_main::dragEnterEvent(QDragEnterEvent* event) {
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            return;
        }
    }
}

void TForm_main::dropEvent(QDropEvent* event) {
    for (const QUrl& url : event->mimeData()->urls()) {
        if (!url.isLocalFile()) continue;
        event->acceptProposedAction();
        // The first file of a drop of several.
        OpenFile(QFile::encodeName(url.toLocalFile()).toStdString());
        return;
    }
}

void TForm_main::img1MouseDown(int x, int y, const TCornerTest& onCorner) {
    // The state before the first button of a press: what undo goes back to.
    if (img1->Grabber() == nullptr) pressState_ = CurrentState();
    outline_.MouseDown(img1->MutablePicture(), x, y, onCorner);
}

void TForm_main::img1MouseMove(int x, int y, const TCornerTest& onCorner) {
    if (outline_.MouseMove(img1->MutablePicture(), x, y, onCorner)) {
        img1->setCursor(Qt::CrossCursor);
    } else {
        img1->unsetCursor();
    }
}

void TForm_main::img1MouseUp(int /*x*/, int /*y*/) {
    outline_.MouseUp();
    const TOutlineState& now = outline_.State();
    const TOutlineState& before = pressState_.outline;
    // A finished drag, a moved corner or a removed outline is a step; a click on a corner is not.
    const bool finished = !now.QuadDragging && now.ActiveCorner == 0;
    if (finished && pressState_.document.pictureId == document_.PictureId() && (now.Quad != before.Quad || now.QuadShown != before.QuadShown)) {
        history_.Record(std::move(pressState_));
        pressState_ = {};
    }
}

void TForm_main::NudgeCorner(int corner, int dx, int dy) {
    // A move while a corner is dragged (a snap as the drag ends) belongs to the drag's own step.
    const bool dragging = outline_.State().ActiveCorner != 0;
    TWindowState before = CurrentState();
    const TPoint at = outline_.State().Quad.Corner(corner);
    outline_.MoveCorner(img1->MutablePicture(), corner, at.X + dx, at.Y + dy);
    if (dragging) return;
    // Arrow presses on one corner are one step, however many: undo takes back the whole
    // adjustment, and twenty presses do not push older steps out of the history.
    const bool joins = corner == nudgedCorner_ && history_.Revision() == nudgeRevision_ && history_.CanUndo();
    if (!joins) history_.Record(std::move(before));
    nudgedCorner_ = corner;
    nudgeRevision_ = history_.Revision();
}

void TForm_main::lbl1Click() { desktop_->OpenAddress(SiteAddress()); }

void TForm_main::lbl2Click() { desktop_->OpenAddress(ContactAddress()); }

}  // namespace imgrectify
