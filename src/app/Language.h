#pragma once
// The window's language: Chinese as the program was made, or English for a desktop that
// prefers English. Chooses and installs the program's translation and Qt's own.
#include <QStringList>
#include <optional>

class QCoreApplication;

namespace imgrectify {

enum class TLanguage { Chinese, English };

// The language for the desktop's preferred languages, most preferred first ("en-GB", "zh-CN",
// "C"): English when an English one comes before any Chinese one and before the C or POSIX
// locale; Chinese otherwise.
TLanguage PreferredLanguage(const QStringList& uiLanguages);
// "en" or "zh" as given to --lang; nothing for any other text.
std::optional<TLanguage> LanguageNamed(const QString& name);

// Installs the program's translation (none for Chinese, its source language) and Qt's own for
// the language, both owned by the application. Missing translation files leave the texts as
// they are.
void InstallTranslations(QCoreApplication& application, TLanguage language);

}  // namespace imgrectify
