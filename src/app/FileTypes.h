#pragma once
// The file types of the open and save dialogs.
#include <QList>
#include <QString>
#include <QStringList>
#include <string>

namespace imgrectify {

struct TFileType {
    QString shownName;
    QString patterns;  // separated by ';', as "*.gif;*.jpg"
    friend bool operator==(const TFileType&, const TFileType&) = default;
};

// "name|pattern|name|pattern..." as file types; a name without its pattern is dropped.
QList<TFileType> SplitDialogFilter(const std::string& filter);

// The save dialog's file types: "*.jpg", "*.bmp", "*.png", "*.webp", each shown as its own
// pattern.
QList<TFileType> SaveDialogFileTypes();

// Qt's name filters: Qt reads a filter's patterns, separated by spaces, from its last
// parentheses, so each becomes "shown name (patterns)"; with QFileDialog::HideNameFilterDetails
// the dialog shows the name exactly as given.
QStringList QtNameFilters(const QList<TFileType>& types);

}  // namespace imgrectify
