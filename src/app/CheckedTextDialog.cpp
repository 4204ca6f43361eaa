/*
 * Asks for one line of text and keeps the dialog open until the caller's check accepts it. OK
 * reaches done() through QDialog::accept, and done() runs the check on the trimmed text: an empty
 * answer closes the dialog, anything else appears in the red label and the user edits on.
 */
#include "app/CheckedTextDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace imgrectify {

TCheckedTextDialog::TCheckedTextDialog(QWidget* parent, const QString& title, const QString& prompt,
                                       const QString& text, TCheck check)
    : QDialog(parent), check_(std::move(check)), edit_(new QLineEdit(text, this)), problem_(new QLabel(this)) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    // The dialog grows to the message's lines when it shows.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    setMinimumWidth(fontMetrics().averageCharWidth() * 48);
    layout->addWidget(new QLabel(prompt, this));
    layout->addWidget(edit_);
    QPalette palette = problem_->palette();
    palette.setColor(QPalette::WindowText, QColor(192, 0, 0));
    problem_->setPalette(palette);
    problem_->setWordWrap(true);
    problem_->hide();
    layout->addWidget(problem_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A message about the last text goes once the text changes.
    connect(edit_, &QLineEdit::textEdited, problem_, &QLabel::hide);
    // With the suggested text selected, the first key typed replaces it.
    edit_->selectAll();
}

QString TCheckedTextDialog::Text() const { return edit_->text().trimmed(); }

// Hiding the label leaves its old text in place, so the hidden flag decides whether a problem
// stands.
QString TCheckedTextDialog::Problem() const { return problem_->isHidden() ? QString() : problem_->text(); }

// Accepting and rejecting both end here, so this one override can hold the dialog open. Cancel
// skips the check, so a bad text never traps the user.
void TCheckedTextDialog::done(int result) {
    if (result == QDialog::Accepted) {
        const QString problem = check_(Text());
        if (!problem.isEmpty()) {
            problem_->setText(problem);
            problem_->show();
            adjustSize();
            edit_->setFocus();
            edit_->selectAll();
            return;
        }
    }
    QDialog::done(result);
}

}  // namespace imgrectify
