#include "app/Unit_main.h"

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QKeySequence>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <new>

#include "app/AppSettings.h"
#include "app/Artwork.h"
#include "app/Desktop.h"
#include "app/ErrorBox.h"
#include "app/ImageControl.h"
#include "app/LinkLabel.h"
#include "app/Links.h"
#include "app/PanTool.h"
#include "app/PictureView.h"
#include "app/Settings.h"
#include "app/StatusStrip.h"
#include "app/StraightenChoices.h"
#include "engine/StraightenRegion.h"
#include "ork/Error.h"
#include "ork/orkFile.h"
#include "picture/FormatRegistry.h"
#include "picture/PictureFiles.h"

namespace imgrectify {

namespace {

constexpr char kTitle[] = "星禾图像矫正工具 版本";

QToolButton* CommandButton(QWidget* parent, const char* caption, const QPixmap& glyph, int left) {
    auto* button = new QToolButton(parent);
    button->setText(QString::fromUtf8(caption));
    button->setIcon(QIcon(glyph));
    button->setIconSize(QSize(16, 16));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFocusPolicy(Qt::TabFocus);
    button->setGeometry(left, 9, 94, 60);
    return button;
}

QFrame* Panel(QWidget* parent, QFrame::Shadow shadow) {
    auto* panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | shadow);
    panel->setLineWidth(1);
    return panel;
}

// Keeps a drawn outline out of what Save writes: erased on entry, drawn back on every way out.
class TOutlineLifted {
public:
    TOutlineLifted(TOutlineEditor& outline, TBitmap& picture)
        : outline_(outline), picture_(picture), drawn_(outline.Drawn()) {
        if (drawn_) outline_.Toggle(picture_);
    }
    ~TOutlineLifted() {
        if (drawn_) outline_.Toggle(picture_);
    }
    TOutlineLifted(const TOutlineLifted&) = delete;
    TOutlineLifted& operator=(const TOutlineLifted&) = delete;

private:
    TOutlineEditor& outline_;
    TBitmap& picture_;
    bool drawn_;
};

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
    setWindowTitle(QString::fromUtf8("星禾图像矫正工具"));
    resize(792, 352);

    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(client);

    QFrame* Panel1 = Panel(client, QFrame::Raised);
    Panel1->setFixedHeight(74);
    layout->addWidget(Panel1);
    lbl1 = new TLinkLabel(QString::fromUtf8("到星禾软件工作室下载更多免费软件") + SiteHost, Panel1);
    lbl1->move(472, 9);
    lbl2 = new TLinkLabel(QString::fromUtf8("联系作者定制自己需要的软件QQ：") + ContactNumber, Panel1);
    lbl2->move(472, 41);
    BitBtn1 = CommandButton(Panel1, "打开", OpenGlyph(), 22);
    BitBtn2 = CommandButton(Panel1, "矫正", CorrectGlyph(), 136);
    BitBtn3 = CommandButton(Panel1, "保存", SaveGlyph(), 250);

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
    connect(view_, &TPictureView::ZoomChanged, this, [this](double zoom) {
        strip_->ShowZoom(zoom);
        TSettings().SetZoom(view_->Choice());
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

    // The picture area comes after the buttons, whose order stays Open, Save, Correct.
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
    const auto key = [this](const QKeySequence& sequence, void (TPictureView::*action)()) {
        auto* shortcut = new QShortcut(sequence, this);
        connect(shortcut, &QShortcut::activated, view_, action);
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_0), &TPictureView::Fit);
    key(QKeySequence(Qt::CTRL | Qt::Key_1), &TPictureView::ActualSize);
    key(QKeySequence::ZoomIn, &TPictureView::ZoomIn);
    key(QKeySequence(Qt::CTRL | Qt::Key_Equal), &TPictureView::ZoomIn);
    key(QKeySequence::ZoomOut, &TPictureView::ZoomOut);
}

void TForm_main::ShowPictureInfo() {
    const QSize size = img1->PictureSize();
    strip_->ShowPictureSize(size.width(), size.height());
    strip_->ShowZoom(view_->Zoom());
}

void TForm_main::FormCreate() {
    const std::string version = GetFileVersionString(QFile::encodeName(programPath_).toStdString());
    setWindowTitle(QString::fromUtf8(kTitle) + QString::fromStdString(version));
}

void TForm_main::Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::bad_alloc&) {
        desktop_->ShowError(this, ErrorBoxCaption(programPath_), MessageWithFullStop("Out of memory"));
    } catch (const std::exception& error) {
        desktop_->ShowError(this, ErrorBoxCaption(programPath_), MessageWithFullStop(error.what()));
    }
    RepaintOutline();
}

void TForm_main::RepaintOutline() { img1->RepaintOutlines(outline_.TakeChangedOutlines()); }

void TForm_main::InstallOpenedPicture(TBitmap picture) {
    img1->SetPicture(std::move(picture));
    outline_.ResetForOpen();
    view_->PictureChanged(true);
    ShowPictureInfo();
}

void TForm_main::BitBtn1Click() {
    const auto name = desktop_->OpenPictureName(
        this, SplitDialogFilter(TFileFormatRegistry::Standard().OpenDialogFilter()));
    if (!name) return;
    // Loading either gives the whole new picture or throws, leaving everything as it was.
    InstallOpenedPicture(LoadPictureFromFile(*name));
}

void TForm_main::BitBtn2Click() {
    const TQuad quad = outline_.State().Quad;
    if (quad.X1 == -1) return;
    TBitmap& picture = img1->MutablePicture();
    outline_.ResetForCorrect(picture);
    RepaintOutline();

    TBitmap output;
    output.SetPixelFormat(TPixelFormat::pf24bit);
    std::array<TPointF, 4> corners;
    for (int i = 0; i < 4; ++i) corners[static_cast<size_t>(i)] = ToPointF(quad.Corner(i + 1));
    const TSizingResult sizing = StraightenRegion(picture, corners, output, TCornerOrder::Sort, choices_->Options());
    img1->SetPicture(std::move(output));
    view_->PictureChanged(false);
    ShowPictureInfo();
    choices_->ShowSizing(sizing);
}

void TForm_main::BitBtn3Click() {
    const auto name = desktop_->SavePictureName(this, SaveDialogFileTypes());
    if (!name) return;
    TOutlineLifted lifted(outline_, img1->MutablePicture());
    SavePictureToFile(img1->Picture(), *name);
}

void TForm_main::img1MouseDown(int x, int y, const TCornerTest& onCorner) {
    outline_.MouseDown(img1->MutablePicture(), x, y, onCorner);
}

void TForm_main::img1MouseMove(int x, int y, const TCornerTest& onCorner) {
    if (outline_.MouseMove(img1->MutablePicture(), x, y, onCorner)) {
        img1->setCursor(Qt::CrossCursor);
    } else {
        img1->unsetCursor();
    }
}

void TForm_main::img1MouseUp(int /*x*/, int /*y*/) { outline_.MouseUp(); }

void TForm_main::NudgeCorner(int corner, int dx, int dy) {
    const TPoint at = outline_.State().Quad.Corner(corner);
    outline_.MoveCorner(img1->MutablePicture(), corner, at.X + dx, at.Y + dy);
}

void TForm_main::lbl1Click() { desktop_->OpenAddress(SiteAddress()); }

void TForm_main::lbl2Click() { desktop_->OpenAddress(ContactAddress()); }

}  // namespace imgrectify
