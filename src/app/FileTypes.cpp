#include "app/FileTypes.h"

#include "picture/FormatTable.h"

namespace imgrectify {

QList<TFileType> SplitDialogFilter(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split(u'|');
    QList<TFileType> types;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) types.append({parts[i], parts[i + 1]});
    return types;
}

QList<TFileType> SaveDialogFileTypes() {
    return SplitDialogFilter(SaveDialogFilter());
}

QStringList QtNameFilters(const QList<TFileType>& types) {
    QStringList filters;
    for (const TFileType& type : types) {
        QString patterns = type.patterns;
        patterns.replace(u';', u' ');
        filters << type.shownName + " (" + patterns + ")";
    }
    return filters;
}

}  // namespace imgrectify
