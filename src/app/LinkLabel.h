#pragma once
// A label that looks and acts like a link: blue, underlined, hand cursor, clicked on a left-button
// release over it. Made narrower than its text, it shows the text cut short with "…" and the
// whole text as its tooltip.
#include <QLabel>

namespace imgrectify {

class TLinkLabel : public QLabel {
    Q_OBJECT

public:
    TLinkLabel(const QString& text, QWidget* parent);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace imgrectify
