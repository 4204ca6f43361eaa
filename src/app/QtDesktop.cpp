#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "app/Desktop.h"
#include "ork/orkwindows.h"

namespace imgrectify {

namespace {

std::optional<std::string> RunDialog(QFileDialog& dialog, const QList<TFileType>& types,
                                     QString& lastName, const QString& folder) {
    const QStringList filters = QtNameFilters(types);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(filters);
    if (!filters.isEmpty()) dialog.selectNameFilter(filters.front());
    // The dialog offers the last name chosen in it, as it always has; until there is one it starts
    // in the folder of the picture shown (opened from the command line, dropped or saved).
    if (!lastName.isEmpty())
        dialog.selectFile(lastName);
    else if (!folder.isEmpty())
        dialog.setDirectory(folder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    lastName = dialog.selectedFiles().front();
    return lastName.toStdString();
}

class TQtDesktop : public TDesktop {
public:
    std::optional<std::string> OpenPictureName(QWidget* parent, const QList<TFileType>& types,
                                               const QString& folder) override {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // The file need not exist: a missing file is Open's error to report.
        dialog.setFileMode(QFileDialog::AnyFile);
        return RunDialog(dialog, types, lastOpenName_, folder);
    }

    std::optional<std::string> SavePictureName(QWidget* parent, const QList<TFileType>& types,
                                               const QString& folder) override {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);  // an existing file is replaced
        dialog.setDefaultSuffix("bmp");
        return RunDialog(dialog, types, lastSaveName_, folder);
    }

    std::optional<std::string> PdfDocumentName(QWidget* parent, const QString& folder) override {
        QFileDialog dialog(parent, QCoreApplication::translate("imgrectify::QtDesktop", "添加到 PDF"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);  // an existing document gains a page
        dialog.setDefaultSuffix("pdf");
        dialog.setLabelText(QFileDialog::Accept, QCoreApplication::translate("imgrectify::QtDesktop", "添加"));
        return RunDialog(dialog, QList<TFileType>{TFileType{"PDF", "*.pdf"}}, lastPdfName_, folder);
    }

    void ShowError(QWidget* parent, const QString& caption, const QString& message) override {
        QMessageBox::critical(parent, caption, message);
    }

    TSaveAnswer AskSaveChanges(QWidget* parent, const QString& caption) override {
        QMessageBox box(QMessageBox::Question, caption,
                        QCoreApplication::translate("imgrectify::QtDesktop", "矫正后的图片还没有保存。要保存吗？"),
                        QMessageBox::NoButton, parent);
        QPushButton* save =
            box.addButton(QCoreApplication::translate("imgrectify::QtDesktop", "保存"), QMessageBox::AcceptRole);
        QPushButton* discard = box.addButton(QCoreApplication::translate("imgrectify::QtDesktop", "不保存"),
                                             QMessageBox::DestructiveRole);
        QPushButton* cancel =
            box.addButton(QCoreApplication::translate("imgrectify::QtDesktop", "取消"), QMessageBox::RejectRole);
        box.setDefaultButton(save);
        box.setEscapeButton(cancel);
        box.exec();
        if (box.clickedButton() == save) return TSaveAnswer::Save;
        if (box.clickedButton() == discard) return TSaveAnswer::Discard;
        return TSaveAnswer::Cancel;
    }

    void OpenAddress(const std::string& address) override {
        ShellOpen(address, "", SW_SHOWNORMAL);  // a desktop that cannot open it says nothing
    }

private:
    QString lastOpenName_;
    QString lastSaveName_;
    QString lastPdfName_;
};

}  // namespace

std::unique_ptr<TDesktop> MakeQtDesktop() { return std::make_unique<TQtDesktop>(); }

}  // namespace imgrectify
