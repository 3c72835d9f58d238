#pragma once
// The check a field makes when the user leaves it: a refused value gets an error box and the focus
// back on the field (or on the field the check names), with the typed text kept.
//
//     FocusCheck::attach(bMFO, [this] {
//         return hasBank(bMFO->text()) ? QString() : QStringLiteral("Невірний код МФО");
//     });
//
// The check runs once the focus has settled on the next widget, so a click on a flagged Cancel
// button or the window closing never meets a box. While one check shows its box and puts the focus
// back, the focus changes it causes run no checks, and checks still waiting for their turn are
// dropped: two refusing fields cannot keep sending the focus to each other.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

class FocusCheck : public QObject {
    Q_OBJECT
public:
    // Returns the text of the refusal, or an empty text to let the user go.
    using Validator = std::function<QString()>;
    // The longer form: the handler calls refuse() as often as it finds faults (each shows its box
    // at once) and may send the focus elsewhere. An exception leaving it is shown as the
    // application's standard error box (ia::SilentAbort shows nothing) and keeps the focus in the
    // field.
    using Handler = std::function<void(FocusCheck& check)>;

    // Adds a check to `field`. A field may have several; they run in the order they were added and
    // stop at the first that refuses.
    static FocusCheck* attach(QWidget* field, Validator validator);
    static FocusCheck* attach(QWidget* field, Handler handler);
    // The checks of `field`, or nullptr.
    static FocusCheck* of(QWidget* field);

    // Moving the focus onto `widget` (a Cancel button, say) runs no check.
    static void setExempt(QWidget* widget, bool exempt = true);
    static bool isExempt(const QWidget* widget);

    // Runs the checks now, as leaving the field would, with their boxes and the focus sent back
    // when refused. True when the field was let go. Window code and tests call it directly.
    bool run();

    // For a Handler: shows `text` in the error box and, when the checks end, puts the focus on
    // `focusTo` (the checked field when nullptr).
    void refuse(const QString& text, QWidget* focusTo = nullptr);

    QWidget* field() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FocusCheck(QWidget* field);
    void runLater(quint64 epoch, QPointer<QWidget> next);

    std::vector<Handler> m_handlers;
    bool m_refused = false;
    QPointer<QWidget> m_focusTo;
};
