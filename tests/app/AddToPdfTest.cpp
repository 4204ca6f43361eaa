// 添加到 PDF... (Ctrl+Shift+S) adds the picture shown as the next page of the PDF document the
// user names, makes the document when it is missing, refuses a file that is not a readable PDF
// and leaves it as it was; the window's own file and unsaved mark stay. 保存 to a .pdf name
// writes a one-page document.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "AppTestSupport.h"
#include "app/StatusStrip.h"
#include "picture/PictureFiles.h"

using namespace imgrectify;
using namespace imgrectify::testing;

namespace {

void PressAddToPdf(TWindowUnderTest& w) {
    QTest::keyClick(&w.Window(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
}

// Output of a poppler or qpdf tool; fails the test when it does not end well.
QString Tool(const QString& program, const QStringList& arguments) {
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        qWarning() << program << arguments << tool.readAllStandardError();
        return {};
    }
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// "WxH" of each image, page by page, as pdfimages lists them.
QStringList ImagesByPage(const QString& pdf) {
    QStringList images;
    const QStringList lines = Tool("pdfimages", {"-list", pdf}).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines.mid(2)) {
        const QStringList fields = line.simplified().split(u' ');
        if (fields.size() > 4) images << fields[0] + ":" + fields[3] + "x" + fields[4];
    }
    return images;
}

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

}  // namespace

class AddToPdfTest : public QObject {
    Q_OBJECT

private slots:
    void twoAddsMakeTwoPagesInOrder();
    void aFileThatIsNoPdfIsLeftAlone();
    void saveToPdfWritesOnePage();
};

void AddToPdfTest::twoAddsMakeTwoPagesInOrder() {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("stack.pdf");
    const QString photo = dir.filePath("photo.png");
    SavePictureToFile(CoordinatePicture(200, 150), photo.toStdString(), {});
    TWindowUnderTest w;
    w.Window().OpenFile(photo.toStdString());
    w.Desktop().pdfAnswers = {pdf.toStdString(), pdf.toStdString()};
    PressAddToPdf(w);
    QCOMPARE(ImagesByPage(pdf), QStringList({"1:200x150"}));
    // The second page: the photo straightened to a tall picture.
    Play(w, "P20,10 M80,140 R80,140");
    w.Click("矫正");
    QCOMPARE(w.Picture().Width(), 60);
    QVERIFY(w.Window().Modified());
    PressAddToPdf(w);
    QVERIFY(w.Desktop().errors.isEmpty());
    QVERIFY(Tool("pdfinfo", {pdf}).contains(QRegularExpression("Pages: +2\n")));
    QCOMPARE(ImagesByPage(pdf), QStringList({"1:200x150", "2:60x130"}));
    QVERIFY(Tool("qpdf", {"--check", pdf}).contains("No syntax or stream encoding errors"));
    // Both dialogs started in the photo's folder; the window's file is still the photo, not saved.
    QCOMPARE(w.Desktop().pdfFolders, QStringList({dir.path(), dir.path()}));
    QVERIFY(w.Window().Modified());
    QVERIFY(w.Window().windowTitle().endsWith(" - photo.png *"));
    QVERIFY(w.Window().StatusStrip().currentMessage().contains("stack.pdf"));
}

void AddToPdfTest::aFileThatIsNoPdfIsLeftAlone() {
    QTemporaryDir dir;
    const QString picture = dir.filePath("page.png");
    SavePictureToFile(CoordinatePicture(40, 30), picture.toStdString(), {});
    const QString good = dir.filePath("good.pdf");
    TWindowUnderTest w;
    w.Window().InstallOpenedPicture(CoordinatePicture(80, 60));
    w.Desktop().pdfAnswers = {good.toStdString()};
    PressAddToPdf(w);
    const QByteArray document = Bytes(good);
    QVERIFY(document.startsWith("%PDF-"));
    // A picture named .pdf; a document whose second half is gone; and, written with a plain
    // cross-reference table, one whose table is not where the file says and one with a broken
    // object: qpdf would patch the last two over, but what it patches may not be what was there.
    const QString named = dir.filePath("named.pdf");
    const QString cut = dir.filePath("cut.pdf");
    const QString plain = dir.filePath("plain.pdf");
    Write(named, Bytes(picture));
    Write(cut, document.left(document.size() / 2));
    Tool("qpdf", {"--object-streams=disable", good, plain});
    const QByteArray table = Bytes(plain);
    QVERIFY(table.contains("\nxref\n"));
    const QString moved = dir.filePath("moved-table.pdf");
    const QString broken = dir.filePath("broken-object.pdf");
    QByteArray movedBytes = table;
    const qsizetype start = movedBytes.lastIndexOf("startxref\n") + 10;
    movedBytes[start] = movedBytes[start] == '9' ? '1' : char(movedBytes[start] + 1);
    Write(moved, movedBytes);
    QByteArray brokenBytes = table;
    const qsizetype object = brokenBytes.indexOf("\n4 0 obj");
    QVERIFY(object > 0);
    brokenBytes[object + 1] = 'X';
    Write(broken, brokenBytes);
    for (const QString& path : {picture, named, cut, moved, broken}) {
        const QByteArray before = Bytes(path);
        w.Desktop().errors.clear();
        w.Desktop().pdfAnswers = {path.toStdString()};
        PressAddToPdf(w);
        QCOMPARE(w.Desktop().errors.size(), 1);
        QVERIFY2(w.Desktop().errors.front().contains(QFileInfo(path).fileName()), qPrintable(w.Desktop().errors.front()));
        QCOMPARE(Bytes(path), before);
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 7);
}

void AddToPdfTest::saveToPdfWritesOnePage() {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("page.pdf");
    TWindowUnderTest w;
    w.Window().InstallOpenedPicture(CoordinatePicture(120, 90));
    w.Desktop().saveAnswers = {pdf.toStdString()};
    w.Click("保存");
    QVERIFY(w.Desktop().errors.isEmpty());
    QCOMPARE(ImagesByPage(pdf), QStringList({"1:120x90"}));
    QVERIFY(w.Window().windowTitle().endsWith(" - page.pdf"));
}

QTEST_MAIN(AddToPdfTest)
#include "AddToPdfTest.moc"
