#include "app/ErrorBox.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "ork/ErrorBoxText.h"
#include "ork/Messages.h"

namespace imgrectify {

QString MessageWithFullStop(const std::string& message) {
    return QString::fromStdString(ErrorBoxText(message));
}

QString ErrorBoxMessage(const std::exception_ptr& failure) {
    const TFailureMessage shown = FailureMessage(failure);
    const QString text = QCoreApplication::translate(kMessageContext, MessageSource(shown.message));
    return MessageWithFullStop(FillMessage(text.toStdString(), shown.values));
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
