#pragma once
// A field the user cannot type into looks it, as the desktop draws read-only text: a read-only
// line field (a plain one, the editors of Editors.h, a spin box, the multi-line MemoEdit) is
// filled with the window's colour instead of the white of a field that takes typing, and takes
// its white back when it is made editable again. Its text keeps its colour: it is there to be read.
//
// A click on such a field takes the focus to it, even where the window keeps it out of the Tab
// order, so that what the user types next goes nowhere rather than into the field they were in
// before (the caret of that field would otherwise stay where it was, unseen, and take the digits).
// Tab and Enter still pass it by.
//
// A value panel (a sunken label that shows a value the way a field does: a name beside its code,
// a code or a total the window fills in) is read the same way: a click gives it the focus, and
// what is typed then goes nowhere. It keeps out of the Tab order as before.
//
// Installed once for the application, the rule reaches every field of every window as it is made
// read-only or first shown; documents shown for reading (the help, a log) are not fields and keep
// their look.

#include <QObject>

class QWidget;

class ReadOnlyLook : public QObject {
    Q_OBJECT
public:
    // Turns the rule on for the whole application; calling it again does nothing.
    static void install();
    // The rule for one widget now (install() gets to every field by itself).
    static void apply(QWidget* widget);
    // True when `widget` is a field the rule applies to.
    static bool isField(const QWidget* widget);
    // True when `widget` is a value panel: a label framed as a sunken panel.
    static bool isValuePanel(const QWidget* widget);
    // Makes `field` one that only shows its value: read-only (a picker's button with it), kept out of
    // the Tab order, and taking the focus on a click. A field that shows a value the user may not
    // change is made so rather than disabled: a click on a disabled field leaves the keys in the
    // field the user was in before, and what is typed next lands there unseen.
    static void showOnly(QWidget* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ReadOnlyLook(QObject* parent);
};
