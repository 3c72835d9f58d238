/*
 * Builds two frameless windows for long operations, a list of text lines and a progress bar with
 * an estimate of the time left, plus helpers for the estimate, for repainting and for centring. A
 * progress run begins with start(), which sets the range, the step size and the clock; each
 * stepIt() then moves the bar and works out the remaining time from the bar's own value and that
 * clock. Neither window runs the event loop itself, so a caller that keeps the thread busy has to
 * call processPendingEvents() for them to be drawn.
 */
#include "platform/interaction/GaugeWindows.h"

#include <QCoreApplication>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ia {

QString remainingTimeText(int position, int max, qint64 elapsedMs) {
    // This return also keeps zero and negative positions away from the division below.
    if (position <= 5)
        return {};
    const qint64 left = qMax<qint64>(0, qint64(max) - position);
    // Multiplying before dividing keeps the precision, and 64 bits hold the product. At position
    // 20 of 100 after 30000 ms: 80 * 30000 / 20 / 1000 = 120 s, shown as 00, 02 and 00. A position
    // past max or a negative time counts as 0.
    const qint64 remainingSec = left * qMax<qint64>(0, elapsedMs) / position / 1000;
    return QStringLiteral("Залишилось %1 год. %2 хв. %3 сек.")
        .arg(remainingSec / 3600, 2, 10, QLatin1Char('0'))
        .arg(remainingSec / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(remainingSec % 60, 2, 10, QLatin1Char('0'));
}

void processPendingEvents() {
    // Timers and posted events still run here, so their slots can be entered in the middle of the
    // caller's work.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void centreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame rectangle is used because move() places the frame's corner, not the client area's;
    // the available area leaves out panels and task bars.
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

namespace {
constexpr Qt::WindowFlags kGaugeFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
}

TfrmGauge::TfrmGauge(QWidget* parent) : QFrame(parent, kGaugeFlags), m_memo(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("TfrmGauge"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setReadOnly(true);
    // Without focus the memo cannot take the keyboard from the window the user was in.
    m_memo->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_memo);
    resize(360, 79);
}

void TfrmGauge::setLine(const QString& line) {
    m_memo->clear();
    m_memo->appendPlainText(line);
}

void TfrmGauge::addLine(const QString& line) { m_memo->appendPlainText(line); }

QStringList TfrmGauge::lines() const {
    // Splitting an empty text would give one empty line, so an empty list is returned instead.
    if (m_memo->document()->isEmpty())
        return {};
    return m_memo->toPlainText().split(QLatin1Char('\n'));
}

TfrmGauge1::TfrmGauge1(QWidget* parent)
    : QFrame(parent, kGaugeFlags),
      m_header(new QLabel(this)),
      m_variable(new QLabel(this)),
      m_elaps(new QLabel(this)),
      m_pb(new QProgressBar(this)) {
    setObjectName(QStringLiteral("TfrmGauge1"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);

    m_header->setObjectName(QStringLiteral("Header"));
    m_header->setAlignment(Qt::AlignCenter);
    QFont bold = m_header->font();
    bold.setBold(true);
    m_header->setFont(bold);
    auto* shadow = new QGraphicsDropShadowEffect(m_header);
    shadow->setOffset(1, 1);
    // With no blur the shadow is a sharp grey copy of the header, one pixel right and down.
    shadow->setBlurRadius(0);
    shadow->setColor(Qt::gray);
    m_header->setGraphicsEffect(shadow);

    m_variable->setObjectName(QStringLiteral("Variable"));
    m_elaps->setObjectName(QStringLiteral("Elaps"));

    m_pb->setObjectName(QStringLiteral("pb"));
    m_pb->setTextVisible(true);
    m_pb->setFormat(QStringLiteral("%p%"));
    m_pb->setAlignment(Qt::AlignCenter);
    m_pb->setStyleSheet(QStringLiteral(
        "QProgressBar { border: 1px solid gray; background: white; text-align: center; }"
        "QProgressBar::chunk { background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
        " stop:0 #000080, stop:1 #4080ff); }"));

    // Three rows so that the window keeps its small size: the header, the bar, then the step on
    // the left and the remaining time on the right.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(2);
    layout->addWidget(m_header);
    layout->addWidget(m_pb);
    auto* bottom = new QHBoxLayout;
    // The stretch gives the step's text all the spare width, while the time takes only what it
    // needs.
    bottom->addWidget(m_variable, 1);
    m_elaps->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bottom->addWidget(m_elaps);
    layout->addLayout(bottom);
    resize(444, 80);
}

void TfrmGauge1::start(int min, int max, int step, const QString& header) {
    // A max below min collapses to min, so the range is never reversed.
    m_pb->setRange(min, qMax(min, max));
    m_pb->setValue(min);
    m_step = step;
    m_header->setText(header);
    m_elaps->clear();
    m_started.start();
}

void TfrmGauge1::stepIt(const QString& text) {
    m_variable->setText(text);
    // QProgressBar ignores a value outside its range, so the sum is clamped first: with 0..10 and
    // a step of 4 the bar goes 4, 8, 10 instead of staying at 8.
    m_pb->setValue(qBound(m_pb->minimum(), m_pb->value() + m_step, m_pb->maximum()));
    const QString rest = remainingTimeText(m_pb->value(), m_pb->maximum(),
                                           m_started.isValid() ? m_started.elapsed() : 0);
    // While there is no estimate the label keeps what it had, which after start() is nothing.
    if (!rest.isEmpty())
        m_elaps->setText(rest);
}

}  // namespace ia
