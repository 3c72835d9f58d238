#pragma once
// The editors of the entry windows: an edit with a button (codes and accounts with a picker, the
// data folder), the amount edit, the date edit, the multi-line text of a limited length and the
// titled radio group.

#include "platform/text/Currency.h"
#include "platform/text/NumberFormat.h"

#include <QDate>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>

#include <functional>
#include <vector>

class QButtonGroup;
class QCalendarWidget;
class QFrame;
class QGridLayout;
class QRadioButton;
class QToolButton;
class QValidator;

// A line edit with a small "…" button inside its right edge. The button never takes the focus, so
// opening a picker from it does not count as leaving the field. F4 and Alt+Down press it from the
// keyboard.
class ButtonEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit ButtonEdit(QWidget* parent = nullptr);

    QToolButton* button() const { return m_button; }
    void setButtonText(const QString& text);

    // Only the digits 0..9 can be typed, pasted or dropped, and no more than `maxLength` of them;
    // 0 lifts the restriction. The program itself may still put any text in: the budget field
    // shows code, KVK and name joined by "-" although the user may type only the code.
    void setDigitsMask(int maxLength);
    int digitsMask() const { return m_digits; }

Q_SIGNALS:
    void buttonClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void placeButton();
    bool accepts(const QString& typed) const;
    void insertChecked(const QString& text);

    QToolButton* m_button;
    int m_digits = 0;
};

// The data-folder edit: the button opens the system's folder chooser at the folder typed so far.
class FolderEdit : public ButtonEdit {
    Q_OBJECT
public:
    explicit FolderEdit(QWidget* parent = nullptr);
    void setDialogCaption(const QString& caption) { m_caption = caption; }

    // What the button does; true when a folder was chosen (the text is then that folder).
    bool chooseFolder();

Q_SIGNALS:
    // A folder was chosen with the button, also the one the field already showed.
    void folderChosen();

private:
    QString m_caption;
};

// An amount in hryvnias. Typed with "." as the decimal separator whatever the desktop's locale
// ("," is turned into "." as it is typed or pasted, blanks of a pasted grouped amount dropped), with
// as many decimals as the amounts setting allows: 0 (whole hryvnias) or 2. It may show the amount
// through a mask while it does not have the focus.
//
// Where it takes whole hryvnias, a separator typed stays in the text with what follows it, and the
// field refuses it visibly (a hint while typing, the error box of its check when it is left, and
// acceptAll() before a save): dropping the separator would make "100.57" read as 10057.
class MoneyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MoneyEdit(QWidget* parent = nullptr);

    void setDecimals(int decimals);
    int decimals() const { return m_decimals; }
    // Why the typed text cannot be taken (a separator in a field of whole hryvnias), or empty.
    QString refusal() const;
    static QString wholeHryvniasText(const QString& typed);
    // Runs the check of every amount field of `window` whose text is refused, the focused one
    // first, as leaving it would: the first shows its box and gets the focus back. False then.
    // A save that may be started without leaving the field (a shortcut) calls it first.
    static bool acceptAll(QWidget* window);

    // An empty field reads as 0 and shows 0 once left, unless empty is allowed.
    void setAllowNull(bool allow) { m_allowNull = allow; }
    bool allowsNull() const { return m_allowNull; }

    // The amount as it stands: what the program set while its text is left alone (so an amount
    // with kopecks shown in whole hryvnias keeps its kopecks), else what the text says; while the
    // text is refused, the amount last taken.
    Currency value() const;
    bool isNull() const;
    // Shows the value with the editor's decimals and fires valueChanged when it differs.
    void setValue(Currency value);
    // Empties the field; where empty is not allowed this is setValue(0).
    void setNull();

    // Calls `follow` (with `context` as its owner) whenever the amount as it stands changes: as it
    // is typed, when the field is left and when the program sets it. What is worked out from an
    // amount follows it this way, so the window shows what its save would store.
    static void whenAmountChanges(MoneyEdit* field, QObject* context, const std::function<void()>& follow);
    // Keeps `sum` showing the sum of `parts` as they change (whenAmountChanges). A sum that is a part
    // of another sum carries the change on to it. Only a change of a part moves the sum: a part
    // entered and left with nothing typed leaves it as it stands, also a sum stored unequal to its
    // parts (a row from another program or an older copy), which the window shows and stores as it
    // was read until a part is changed. The sum counts as a field the save stores
    // (markStoredDisplay), so that a check run at the save that changes it stops the save.
    static void keepSum(MoneyEdit* sum, const std::vector<MoneyEdit*>& parts);

    // A mask (text::NumberFormat, e.g. "### ### ##0.00") the amount is shown in while the field
    // does not have the focus; in the focus it shows as it is typed. Only the text changes: the
    // value stays what it was. An empty mask turns it off.
    void setDisplayFormat(const QString& mask);
    QString displayFormat() const { return m_mask.mask(); }

Q_SIGNALS:
    // The value changed, by the user (when the field is left or Enter pressed) or by the program.
    void valueChanged(Currency value);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void commit();
    void display(Currency value, bool null);
    // The text stands for m_value until the user edits it or the program puts other text in.
    bool standsForValue() const;
    bool hasSeparator() const;

    int m_decimals = 2;
    bool m_allowNull = false;
    Currency m_value;
    bool m_null = false;
    QString m_shownText;
    bool m_typed = false;
    text::NumberFormat m_mask;
    QValidator* m_validator;
};

// A date as dd.MM.yyyy with a calendar under the button. An empty field shows nothing and reads as
// a null date. Leaving the field with a date that is half typed or does not exist is refused, and
// so is one outside the bounds the field may be given.
class DateEdit : public ButtonEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    // Null when the field is empty or does not hold a whole, existing date.
    QDate date() const;
    void setDate(const QDate& date);
    bool isEmpty() const;
    // Empty, or a whole existing date within the bounds.
    bool isAcceptable() const;

    // The earliest and the latest date the user may leave in the field; a null date is no bound.
    // A date the program sets is shown whatever the bounds; the calendar offers only days within.
    void setMinimumDate(const QDate& date);
    void setMaximumDate(const QDate& date);
    void setDateRange(const QDate& minimum, const QDate& maximum);
    QDate minimumDate() const { return m_minimum; }
    QDate maximumDate() const { return m_maximum; }

    // The text of the refusal when the field is left with a date that does not exist.
    static QString invalidDateText(const QString& typed);
    // The text of the refusal of a date outside the bounds, naming them; empty when it is inside.
    QString outOfRangeText(const QDate& date) const;
    // Why leaving the field now would be refused; empty when it would not.
    QString refusal() const;

    void showCalendar();
    QCalendarWidget* calendar() const { return m_calendar; }

Q_SIGNALS:
    // The date changed, by the user (when the field is left, Enter pressed or a day picked in the
    // calendar) or by the program.
    void dateChanged(const QDate& date);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void setMasked(bool masked);
    void commit();
    void pick(const QDate& date);
    void boundCalendar();

    QFrame* m_popup = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    QDate m_committed;
    QDate m_minimum;
    QDate m_maximum;
};

// A multi-line text of a limited length (a purpose of payment, a note). What the user types, pastes
// or drops stops at the limit, a line break counting as one character; text the program puts in is
// shown whole and is not cut. Enter starts a new line unless the field is told to move on, as the
// other fields of the window do (setEnterMovesFocus, through EnterAsTab). Then the text is one line
// however it wraps: no key starts a new line, and a tab or line break pasted or dropped comes in as a
// blank. One that keeps lines takes line breaks. Any other character a table cannot hold as text
// keeps to the rule of every text field (TextFieldGuard, text::blankUnprintableCp1251) as it comes
// in, typed, pasted, dropped or from the input method: one that shows nothing (a soft hyphen, a
// zero-width character, a direction mark) is dropped, one with a near character in the page becomes
// it (the apostrophe U+02BC as ’, a minus as '-'), any other becomes one blank.
class MemoEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MemoEdit(QWidget* parent = nullptr);

    // 0 lifts the limit.
    void setMaxLength(int length);
    int maxLength() const { return m_maxLength; }
    // The characters the text holds, a line break counting as one.
    int length() const;
    // The text as a table stores it: toPlainText() turns a no-break space into a plain blank, which
    // no other field does; here it stays, and only the document's paragraph and line separators
    // become line feeds.
    QString text() const;

    void setEnterMovesFocus(bool moves);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // How many characters may still go in where the cursor is (in place of its selection).
    int room() const;
    // `text` as the memo takes it from the user.
    QString plainInput(QString text) const;
    // Whether the key types text (rather than edit, move or run a shortcut).
    static bool typesText(const QKeyEvent* event);
    void insertWithin(QString text);

    int m_maxLength = 0;
};

// A titled group of radio buttons, one of which (or none: -1) is chosen.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit RadioGroup(const QString& title = {}, QWidget* parent = nullptr);

    void setItems(const QStringList& items);
    QStringList items() const { return m_items; }
    // Items fill the first column top to bottom, then the next.
    void setColumns(int columns);
    int columns() const { return m_columns; }

    int itemIndex() const { return m_index; }
    void setItemIndex(int index);
    QRadioButton* button(int index) const;

Q_SIGNALS:
    // Fires for every change of the choice, the program's own included.
    void itemIndexChanged(int index);

private:
    void arrange();
    void changed(int index);

    QStringList m_items;
    int m_columns = 1;
    int m_index = -1;
    QButtonGroup* m_group;
    QGridLayout* m_layout;
};
