#pragma once
// What the user types, pastes or drops into a text field never holds a control character: a tab, a
// line break or any other character below the blank becomes a blank as it comes in, before the
// field's check, the save and the tables (and the exchange files written from them) see it. A
// table field holds one line, and a tab or line break pasted with a document number would travel
// on into every file made from it.
//
// Installed once for the application, the rule reaches every line edit of every window as the user
// gets to it (a key, a click, a drop, the focus, or the window being shown): plain ones, the
// editors of Editors.h, the edit of an editable combo box and the cell editors of the grids. The
// field's own validator keeps its work and sees the text already blanked. Text the program puts in
// a field is left as it is. The multi-line MemoEdit keeps to the same rule by itself.

#include <QObject>
#include <QString>

class QLineEdit;

class TextFieldGuard : public QObject {
    Q_OBJECT
public:
    // Turns the rule on for the whole application; calling it again does nothing.
    static void install();
    // The rule for one field now (install() gets to every field by itself).
    static void guard(QLineEdit* edit);

    // Whether `text` holds a character below the blank.
    static bool hasControls(const QString& text);
    // `text` with every character below the blank made a blank, one for one, so positions in it
    // stay where they were. Line feeds are kept when `keepLineFeeds` (a memo of several lines).
    static QString blankControls(QString text, bool keepLineFeeds = false);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TextFieldGuard(QObject* parent);
};
