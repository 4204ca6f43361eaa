#include "app/EnhanceChoice.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>
#include <QStyle>

#include "app/Settings.h"

namespace imgrectify {

namespace {

// The mode's caption as a menu entry or button shows it: an ampersand is no mnemonic.
QString Caption(TEnhancement mode) {
    QString caption = QCoreApplication::translate("imgrectify::TEnhancementChoice", EnhancementRowOf(mode).label);
    return caption.replace(u'&', QStringLiteral("&&"));
}

}  // namespace

TEnhanceChoice::TEnhanceChoice(QWidget* parent)
    : QToolButton(parent), modes_(new QActionGroup(this)), apply_(new QAction(tr("增强当前图片"), this)) {
    auto* menu = new QMenu(this);
    for (const TEnhancementRow& row : Enhancements()) {
        QAction* action = menu->addAction(Caption(row.mode));
        action->setCheckable(true);
        action->setData(static_cast<int>(row.mode));
        modes_->addAction(action);
    }
    menu->addSeparator();
    apply_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    menu->addAction(apply_);
    setMenu(menu);
    setPopupMode(QToolButton::InstantPopup);
    setFocusPolicy(Qt::NoFocus);
    setToolTip(tr("矫正时对结果做的清理；Ctrl+E 对当前图片做同样的清理"));

    // A damaged or unknown value counts as no choice.
    Choose(EnhancementNamed(TSettings().Enhancement().toStdString()).value_or(TEnhancement::None));
    connect(modes_, &QActionGroup::triggered, this, [this](QAction* action) {
        Choose(static_cast<TEnhancement>(action->data().toInt()));
        const std::string_view name = EnhancementRowOf(mode_).name;
        TSettings().SetEnhancement(QString::fromUtf8(name.data(), qsizetype(name.size())));
    });
}

// Room for the menu's arrow, which the style draws in the button's corner over the text.
QSize TEnhanceChoice::sizeHint() const {
    const QSize text = QToolButton::sizeHint();
    return {text.width() + style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, this) / 2, text.height()};
}

void TEnhanceChoice::Choose(TEnhancement mode) {
    mode_ = mode;
    for (QAction* action : modes_->actions()) action->setChecked(action->data().toInt() == static_cast<int>(mode));
    setText(tr("增强：%1").arg(Caption(mode)));
    apply_->setEnabled(mode != TEnhancement::None);
}

}  // namespace imgrectify
