#include "app/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace imgrectify {

TLanguage PreferredLanguage(const QStringList& uiLanguages) {
    for (const QString& language : uiLanguages) {
        const QString name = language.toLower();
        if (name == u"c" || name == u"posix" || name.startsWith(u"zh")) return TLanguage::Chinese;
        if (name == u"en" || name.startsWith(u"en-") || name.startsWith(u"en_")) return TLanguage::English;
    }
    return TLanguage::Chinese;
}

std::optional<TLanguage> LanguageNamed(const QString& name) {
    if (name == u"en") return TLanguage::English;
    if (name == u"zh") return TLanguage::Chinese;
    return std::nullopt;
}

namespace {

void InstallTranslator(QCoreApplication& application, const QString& name, const QString& folder) {
    auto* translator = new QTranslator(&application);
    if (translator->load(name, folder)) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
    }
}

}  // namespace

void InstallTranslations(QCoreApplication& application, TLanguage language) {
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (language == TLanguage::English) {
        // Qt's own texts are English already.
        InstallTranslator(application, QStringLiteral("imgrectify_en"), QStringLiteral(":/translations"));
    } else {
        InstallTranslator(application, QStringLiteral("qtbase_zh_CN"), qtFolder);
    }
}

}  // namespace imgrectify
