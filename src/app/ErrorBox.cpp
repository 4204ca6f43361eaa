#include "app/ErrorBox.h"

#include <QFileInfo>

namespace imgrectify {

QString MessageWithFullStop(const std::string& message) {
    QString text = QString::fromStdString(message);
    const QList<uint> codes = text.toUcs4();
    if (!codes.isEmpty() && codes.back() > u'.') text += u'.';
    return text;
}

QString ErrorBoxCaption(const QString& programPath) {
    QString name = QFileInfo(programPath).fileName();
    name.truncate(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.'));
    if (name.isEmpty()) return name;
    const QList<uint> codes = name.toUcs4();
    const QString first = QString::fromUcs4(reinterpret_cast<const char32_t*>(codes.constData()), 1);
    return first + name.mid(first.size()).toLower();
}

}  // namespace imgrectify
