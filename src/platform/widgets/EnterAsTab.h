#pragma once
// Enter in an entry window moves the focus to the next field, as Tab does, and is not typed: the
// users fill the fields of a document from the numeric keypad. Buttons keep Enter for pressing,
// multi-line editors for new lines and grids (with their cell editors) for their own moves, unless
// a widget is told otherwise.

#include <QObject>

class QWidget;

class EnterAsTab : public QObject {
    Q_OBJECT
public:
    // Turns the rule on for every field of `window` (the returned object belongs to the window).
    static EnterAsTab* install(QWidget* window);
    // Overrides the rule for one widget: a purpose memo where Enter must not start a new line
    // (true), or a field whose Enter does something of its own (false).
    static void setMovesFocus(QWidget* widget, bool moves);
    // Whether Enter in `widget` moves the focus on.
    static bool movesFocus(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit EnterAsTab(QWidget* window);
};
