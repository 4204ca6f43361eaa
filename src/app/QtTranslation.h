#pragma once
// Qt's own texts (file dialogs, message box buttons) in the window's language.
class QCoreApplication;

namespace imgrectify {

// Installs Qt's Chinese translation (qtbase_zh_CN.qm from Qt's translations folder) on the
// application; false when the file is missing, and Qt's texts then stay in English.
bool InstallQtTranslation(QCoreApplication& application);

}  // namespace imgrectify
