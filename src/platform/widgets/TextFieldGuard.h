#pragma once
// What the user types, pastes or drops into a text field holds only characters a table can keep as
// text (text::blankUnprintableCp1251): a character that shows nothing (a soft hyphen, a zero-width
// space or joiner, a byte order mark, a direction mark) is dropped, so that a word pasted from a
// web page stays one word; every other character that is not printable in cp1251 (a tab, a line
// break or any other control character, DEL, C1 controls, line and paragraph separators, and
// whatever the page lacks, such as emoji) becomes a blank. Both happen as the text comes in, before
// the field's check, the save and the tables (and the exchange files written from them) see it. A
// table field holds one line, and a tab or line break pasted with a document number would travel
// on into every file made from it; a character the page lacks would be stored as a bare '?' the
// user never saw. One character is one blank, whether the text holds it as one QChar or as a
// surrogate pair, and the cursor stays after what came in. A character the page lacks but has one of
// the same meaning for (text::nearCp1251) is that one instead: the Ukrainian apostrophe U+02BC,
// which the Ukrainian keyboard types, is ’, so a name keeps its apostrophe.
//
// Installed once for the application, the rule reaches every line edit of every window as the user
// gets to it (a key, a click, a drop, the focus, or the window being shown): plain ones, the
// editors of Editors.h, the edit of an editable combo box and the cell editors of the grids. The
// field's own validator keeps its work and sees the text already blanked. Text the program puts in
// a field is left as it is. The multi-line MemoEdit keeps to the same rule by itself.

#include <QObject>

class QLineEdit;

class TextFieldGuard : public QObject {
    Q_OBJECT
public:
    // Turns the rule on for the whole application; calling it again does nothing.
    static void install();
    // The rule for one field now (install() gets to every field by itself).
    static void guard(QLineEdit* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TextFieldGuard(QObject* parent);
};
