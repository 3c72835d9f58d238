#pragma once
// The two small windows that keep the user informed while a long operation runs on the
// user-interface thread: a list of message lines and a progress bar with the remaining time.
// Each exists once, is made on first use, hidden rather than freed, and reached only through the
// current Interaction.

#include <QFrame>
#include <QString>
#include <QStringList>
#include <QElapsedTimer>

class QLabel;
class QPlainTextEdit;
class QProgressBar;

namespace ia {

// "Залишилось hh год. nn хв. ss сек." for the bar at `position` of 0..`max` after `elapsedMs`:
// the rest takes (max - position) / position times what was spent so far. Hours are whole hours,
// so a run of more than a day shows 25, 26, ... instead of starting again at 00. An empty text
// (no estimate yet) up to position 5, where the first steps say too little about the pace.
QString remainingTimeText(int position, int max, qint64 elapsedMs);

// Lets the windows repaint now. Input to other windows stays queued until the operation ends, so
// the user cannot start a second operation in the middle of this one.
void processPendingEvents();

// The message window: a borderless, stay-on-top list of lines.
class TfrmGauge : public QFrame {
    Q_OBJECT
public:
    explicit TfrmGauge(QWidget* parent = nullptr);
    void setLine(const QString& line);  // clears the list, then adds the line
    void addLine(const QString& line);
    QStringList lines() const;
    QPlainTextEdit* memo() const { return m_memo; }

private:
    QPlainTextEdit* m_memo;
};

// The progress window: a header, the current step, a gradient bar with its percentage and the
// remaining time.
class TfrmGauge1 : public QFrame {
    Q_OBJECT
public:
    explicit TfrmGauge1(QWidget* parent = nullptr);
    // Sets the bar to min..max at min, remembers the step and the start time, empties Elaps.
    void start(int min, int max, int step, const QString& header);
    // Shows the step's text, advances the bar by one step (never past its maximum) and updates
    // the remaining time.
    void stepIt(const QString& text);

    QLabel* header() const { return m_header; }
    QLabel* variable() const { return m_variable; }
    QLabel* elaps() const { return m_elaps; }
    QProgressBar* bar() const { return m_pb; }
    int step() const { return m_step; }

private:
    QLabel* m_header;
    QLabel* m_variable;
    QLabel* m_elaps;
    QProgressBar* m_pb;
    int m_step = 1;
    QElapsedTimer m_started;
};

// Puts a top-level window in the middle of its screen.
void centreOnScreen(QWidget* window);

}  // namespace ia
