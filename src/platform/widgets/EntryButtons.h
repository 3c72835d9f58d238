#pragma once
// The buttons and commands every entry window has: "Зберегти" with F4, "Очистити" with the
// window's own key (if any) and "Закрити". They are made under the names
// the windows and their tests use (bSave, bCut, bCancel, acSave, acClear); the buttons join the
// window when it places `row` in its layout; the commands are added to the window, so their keys work from any field; no button takes Enter as the default; the close
// button rejects the window and is exempt from the fields' exit checks. The window connects its
// save and clear handlers itself, as each guards them in its own way.

#include <QKeySequence>
#include <QString>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class QAction;
class QDialog;
class QHBoxLayout;
class QPushButton;
class QWidget;

struct EntryButtons {
    QPushButton *bSave, *bCut, *bCancel;
    QAction *acSave, *acClear;
    QHBoxLayout* row;  // a stretch, then the three buttons: for the window to place
};

EntryButtons makeEntryButtons(QDialog* window, const QString& saveText, const QKeySequence& clearKey = {});

// One code of the row that the save looks up again in its book: the field, and the lookup. The
// lookup takes whatever it derives (names, a unit's SRK and VZL, ...) from the book row it found
// for that very code, and returns the field's own refusal text, or an empty text.
struct CodeRecheck {
    QWidget* field;
    std::function<QString()> check;
};

// A display of the window whose text the save stores (a panel with a code, a bank's name, a sum):
// the save's checks compare it before and after as they compare the fields the user types in.
// Fields that take input and read-only editors count without it; panels, labels and read-only
// amounts (running totals the save does not store) only when marked; a sum kept of its parts
// (MoneyEdit::keepSum) is marked so. `stored` false leaves a read-only editor out. A display or
// field the window hides counts for nothing, marked or not.
void markStoredDisplay(QWidget* display, bool stored = true);
void markStoredDisplay(std::initializer_list<QWidget*> displays);

// The first step of every entry window's save, F4 and button alike: the exit check of the field
// that has the focus runs as leaving it would (F4 moves no focus, so it may never have run), then
// the check of every amount field whose text is refused. True when the save may go on.
//
// A save stores only what the user has seen: when that check changes another field of the window
// that the save stores (fills in a unit, takes a pick's amount, refills a read-only recipient) or
// asks the user anything (a question, a chooser), the save stops there with the window as the
// check left it, and the next save takes it as it stands. Every stop shows why: a field the user
// cannot see (hidden by the window, or in a hidden group) never stops a save, and the window's
// notice line (above its buttons) says in one line what the check filled in, each field by its
// caption with the value it now shows, and that the next F4 (or the window's "OK") stores it. The
// line stays until the next save starts. A field's caption is the label beside it, or over it in a
// row of fields under a row of labels; where two groups of the window caption a field alike, the
// group's title follows.
bool entrySaveChecks(QWidget* window);
// A later step, once the save has named the row's empty fields: each code of the row is looked up
// again, since the book row a field's exit once found may no longer be the one the row's code
// names. A refusal is shown with its field's text and the focus put on that field. A lookup that
// changes another field the save stores, or asks anything, stops the save as the first step does,
// with the window as it now is once every code has been looked up, and says so in the notice line. True when the save may go on.
bool recheckCodes(const std::vector<CodeRecheck>& codes);

// The fields the save of `window` compares (those the user can see), each with the caption a
// stopped save's line names it by.
std::vector<std::pair<const QWidget*, QString>> savedFieldCaptions(QWidget* window);

// The text of the notice line of a stopped save, empty when none is shown.
QString saveNoticeText(const QWidget* window);
// Takes the notice line away (a save starting does so itself).
void clearSaveNotice(QWidget* window);
