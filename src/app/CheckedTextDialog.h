#pragma once
// A dialog asking for one line of text that stays open, saying what is wrong, until the text is
// an answer (or the user cancels): for a ratio or a size typed in by hand.
#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;

namespace imgrectify {

class TCheckedTextDialog : public QDialog {
    Q_OBJECT

public:
    // What is wrong with a text, for the user; empty when it is a good answer.
    using TCheck = std::function<QString(const QString&)>;

    TCheckedTextDialog(QWidget* parent, const QString& title, const QString& prompt, const QString& text,
                       TCheck check);

    // The text typed, without spaces at either end.
    QString Text() const;
    // What the dialog says is wrong now; empty while it says nothing.
    QString Problem() const;
    QLineEdit& Edit() const { return *edit_; }

    void done(int result) override;

private:
    TCheck check_;
    QLineEdit* edit_;
    QLabel* problem_;
};

}  // namespace imgrectify
