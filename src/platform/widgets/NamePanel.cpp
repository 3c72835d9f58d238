#include "platform/widgets/NamePanel.h"

#include <QPainter>
#include <QStyle>

NamePanel::NamePanel(QWidget* parent, int minWidth) : QLabel(parent), m_width(minWidth) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setMinimumWidth(minWidth);
    // Preferred, not Ignored: a layout gives an ignored item of no stretch no width at all, so a
    // code panel was laid under the name beside it, and a window sized to its layout's hint left
    // panels spanning several columns hanging past its edge. The hint never follows the text.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setTextFormat(Qt::PlainText);
}

QSize NamePanel::sizeHint() const {
    return QSize(m_width, QLabel::sizeHint().height());
}

QSize NamePanel::minimumSizeHint() const {
    return QSize(m_width, QLabel::minimumSizeHint().height());
}

void NamePanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    drawFrame(&p);
    const QRect r = contentsRect().adjusted(margin() + 2, margin(), -margin() - 2, -margin());
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, r.width());
    const Qt::Alignment a = QStyle::visualAlignment(layoutDirection(), alignment());
    style()->drawItemText(&p, r, int(a), palette(), isEnabled(), shown, foregroundRole());
}
