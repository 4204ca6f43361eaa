// The window's language: chosen from the desktop's preferred languages or --lang, and the
// English translation giving English texts on the real window while Chinese keeps the
// program's own.
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QToolButton>
#include <QTranslator>

#include "AppTestSupport.h"
#include "app/Language.h"

using namespace imgrectify;
using namespace imgrectify::testing;

Q_DECLARE_METATYPE(imgrectify::TLanguage)

namespace {

// The translators InstallTranslations gave the application, removed again.
void RemoveTranslations() { qDeleteAll(qApp->findChildren<QTranslator*>()); }

// The captions of the window's first three buttons: Open, Correct, Save.
QStringList Captions(TWindowUnderTest& w) {
    QStringList captions;
    for (QToolButton* button : w.Window().findChildren<QToolButton*>()) captions << button->text();
    return captions.mid(0, 3);
}

// Every text the window shows (captions, labels, list entries, tooltips) that holds a Chinese
// character, with the widget's class in front.
QStringList ChineseTexts(QWidget& window) {
    QStringList texts;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        QStringList shown{widget->toolTip()};
        if (auto* label = qobject_cast<QLabel*>(widget)) shown << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) shown << button->text();
        if (auto* box = qobject_cast<QComboBox*>(widget))
            for (int k = 0; k < box->count(); ++k) shown << box->itemText(k);
        for (const QString& text : shown)
            for (QChar c : text)
                if ((c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) || (c.unicode() >= 0xFF00 && c.unicode() <= 0xFFEF)) {
                    texts << QString(widget->metaObject()->className()) + ": " + text;
                    break;
                }
    }
    return texts;
}

}  // namespace

class LanguageTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { RemoveTranslations(); }

    void DesktopLanguagesDecide_data() {
        QTest::addColumn<QStringList>("uiLanguages");
        QTest::addColumn<TLanguage>("expected");
        QTest::newRow("English desktop") << QStringList{"en-US", "en"} << TLanguage::English;
        QTest::newRow("British, lower-case tag") << QStringList{"en_gb"} << TLanguage::English;
        QTest::newRow("Chinese desktop") << QStringList{"zh-CN", "zh"} << TLanguage::Chinese;
        QTest::newRow("Chinese before English") << QStringList{"zh-TW", "en"} << TLanguage::Chinese;
        QTest::newRow("English after another") << QStringList{"de-DE", "de", "en"} << TLanguage::English;
        QTest::newRow("neither") << QStringList{"fr-FR", "fr"} << TLanguage::Chinese;
        QTest::newRow("C locale") << QStringList{"C"} << TLanguage::Chinese;
        QTest::newRow("C before English") << QStringList{"C", "en"} << TLanguage::Chinese;
        QTest::newRow("POSIX") << QStringList{"POSIX"} << TLanguage::Chinese;
        QTest::newRow("no language") << QStringList{} << TLanguage::Chinese;
        QTest::newRow("eng is not en; the later en decides") << QStringList{"eng-XX", "en"} << TLanguage::English;
    }
    void DesktopLanguagesDecide() {
        QFETCH(QStringList, uiLanguages);
        QFETCH(TLanguage, expected);
        QCOMPARE(PreferredLanguage(uiLanguages), expected);
    }

    // Run once in a C locale and once with LANGUAGE=en (see CMakeLists.txt): the system's
    // languages, through the same steps as the program's start, give the window's captions.
    void SystemLanguageChoosesTheWindowsTexts() {
        const QByteArray expected = qgetenv("IMGRECTIFY_EXPECTED_LANGUAGE");
        if (expected.isEmpty()) QSKIP("run by ctest with IMGRECTIFY_EXPECTED_LANGUAGE");
        const TLanguage language = PreferredLanguage(QLocale::system().uiLanguages());
        QCOMPARE(language, expected == "en" ? TLanguage::English : TLanguage::Chinese);
        InstallTranslations(*qApp, language);
        TWindowUnderTest w;
        QCOMPARE(Captions(w).value(0), QString::fromUtf8(expected == "en" ? "Open" : "打开"));
    }

    void EnglishWindow() {
        InstallTranslations(*qApp, TLanguage::English);
        TWindowUnderTest w;
        QCOMPARE(Captions(w), (QStringList{"Open", "Correct", "Save"}));
        QVERIFY2(w.Window().windowTitle().startsWith("Xinghe Picture Straightener version 2."),
                 qPrintable(w.Window().windowTitle()));
        // The status strip's choices too: nothing the window shows stays Chinese.
        const QStringList chinese = ChineseTexts(w.Window());
        QVERIFY2(chinese.isEmpty(), qPrintable(chinese.join(" | ")));
        // A failure's message from the core, in English with the full-stop rule.
        w.Window().InstallOpenedPicture(CoordinatePicture(60, 50));
        Play(w, "P10,20 M50,20 R50,20");  // along a line: no area
        w.Click("Correct");
        QCOMPARE(w.Desktop().errors, QStringList{"The outlined region has no area, so it cannot be corrected."});
    }

    void ChineseWindowKeepsTheProgramsTexts() {
        InstallTranslations(*qApp, TLanguage::Chinese);
        TWindowUnderTest w;
        QCOMPARE(Captions(w), (QStringList{"打开", "矫正", "保存"}));
        QVERIFY(w.Window().windowTitle().startsWith(QString::fromUtf8("星禾图像矫正工具 版本2.")));
        w.Window().InstallOpenedPicture(CoordinatePicture(60, 50));
        Play(w, "P10,20 M50,20 R50,20");  // along a line: no area
        w.Click("矫正");
        QCOMPARE(w.Desktop().errors, QStringList{QString::fromUtf8("所选区域没有面积，无法矫正.")});
    }
};

QTEST_MAIN(LanguageTest)
#include "LanguageTest.moc"
