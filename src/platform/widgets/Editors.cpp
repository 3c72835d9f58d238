#include "platform/widgets/Editors.h"

#include "platform/interaction/Interaction.h"
#include "platform/text/Printable.h"
#include "platform/widgets/EnterAsTab.h"
#include "platform/widgets/EntryButtons.h"
#include "platform/widgets/FocusCheck.h"

#include <QAction>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QTextDocument>
#include <QToolTip>
#include <QValidator>
#include <QVBoxLayout>

#include <memory>

namespace {

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// F4 and Alt+Down open what a field's button opens, as in the grid's cells.
bool isDropDownKey(const QKeyEvent* e) {
    const auto modifiers = e->modifiers() & ~Qt::KeypadModifier;
    return (e->key() == Qt::Key_F4 && modifiers == Qt::NoModifier) ||
           (e->key() == Qt::Key_Down && modifiers == Qt::AltModifier);
}

bool allDigits(const QString& s) {
    for (QChar c : s)
        if (!isAsciiDigit(c))
            return false;
    return true;
}

// Whole hryvnias the amount edit takes: far above any budget, and sums of a few such fields still
// fit the 64-bit count of 1/10000.
constexpr int kMaxWholeDigits = 14;

class AmountValidator : public QValidator {
public:
    explicit AmountValidator(MoneyEdit* edit) : QValidator(edit), m_edit(edit) {}

    State validate(QString& input, int& pos) const override {
        // The decimal key of the keypad gives "," under a Ukrainian desktop, and an amount copied from
        // a print or a grid has blanks between the groups: both are taken as meant.
        QString text;
        text.reserve(input.size());
        int cursor = pos;
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar c = input[i];
            if (c.isSpace()) {
                if (i < pos)
                    --cursor;
                continue;
            }
            text += c == u',' ? QChar(u'.') : c;
        }
        input = text;
        pos = cursor;

        qsizetype i = 0;
        if (i < text.size() && text[i] == u'-')
            ++i;
        int whole = 0;
        for (; i < text.size() && isAsciiDigit(text[i]); ++i)
            ++whole;
        if (whole > kMaxWholeDigits)
            return Invalid;
        if (i < text.size() && text[i] == u'.') {
            if (m_edit->decimals() == 0) {
                // Kept as typed, so the figure cannot silently become a hundred times larger: the
                // field says why it will not take it and refuses to be left with it.
                ++i;
                for (; i < text.size() && isAsciiDigit(text[i]); ++i) {
                }
                return i == text.size() ? Intermediate : Invalid;
            }
            ++i;
            int decimals = 0;
            for (; i < text.size() && isAsciiDigit(text[i]); ++i)
                ++decimals;
            if (decimals > m_edit->decimals())
                return Invalid;
        }
        return i == text.size() ? Acceptable : Invalid;
    }

private:
    const MoneyEdit* m_edit;
};

const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
const QString kDateMask = QStringLiteral("99.99.9999");

}  // namespace

// ---------------------------------------------------------------------------------------------
// ButtonEdit

ButtonEdit::ButtonEdit(QWidget* parent) : QLineEdit(parent), m_button(new QToolButton(this)) {
    m_button->setText(QStringLiteral("…"));
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setCursor(Qt::ArrowCursor);
    connect(m_button, &QToolButton::clicked, this, &ButtonEdit::buttonClicked);
    placeButton();
}

void ButtonEdit::setButtonText(const QString& text) {
    m_button->setText(text);
    placeButton();
}

void ButtonEdit::setDigitsMask(int maxLength) {
    m_digits = qMax(0, maxLength);
    setAcceptDrops(m_digits == 0);
    if (m_digits > 0) {
        // A code field shows its whole code: room for every digit beside the button.
        const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
        const int digits = fontMetrics().horizontalAdvance(QString(m_digits + 1, QLatin1Char('0')));
        setMinimumWidth(qMax(minimumWidth(), digits + 2 * frame + 4 + m_button->sizeHint().width()));
    }
}

void ButtonEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    placeButton();
}

void ButtonEdit::placeButton() {
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const int width = m_button->sizeHint().width();
    m_button->setGeometry(this->width() - frame - width, frame, width, qMax(0, height() - 2 * frame));
    if (textMargins().right() != width)
        setTextMargins(0, 0, width, 0);
}

bool ButtonEdit::accepts(const QString& typed) const {
    return !typed.isEmpty() && allDigits(typed) &&
           text().size() - selectedText().size() + typed.size() <= m_digits;
}

void ButtonEdit::insertChecked(const QString& text) {
    const QString s = text.trimmed();
    if (!isReadOnly() && accepts(s))
        insert(s);
}

void ButtonEdit::keyPressEvent(QKeyEvent* event) {
    if (isDropDownKey(event) && !m_button->isHidden() && m_button->isEnabled()) {
        m_button->click();
        event->accept();
        return;
    }
    if (m_digits > 0) {
        if (event->matches(QKeySequence::Paste)) {
            insertChecked(QGuiApplication::clipboard()->text());
            event->accept();
            return;
        }
        // Keys that type a character must type a digit that fits; editing and navigation keys pass.
        const QString typed = event->text();
        if (!typed.isEmpty() && typed.front().isPrint() && !accepts(typed)) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void ButtonEdit::contextMenuEvent(QContextMenuEvent* event) {
    if (m_digits == 0) {
        QLineEdit::contextMenuEvent(event);
        return;
    }
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu's own Paste is found by its text, which is the line edit's own translation.
    const QString pasteText = QLineEdit::tr("&Paste");
    for (QAction* action : menu->actions()) {
        if (action->text().section(u'\t', 0, 0) == pasteText) {
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this,
                    [this] { insertChecked(QGuiApplication::clipboard()->text()); });
        }
    }
    menu->popup(event->globalPos());
}

void ButtonEdit::mouseReleaseEvent(QMouseEvent* event) {
    // The middle button pastes the X selection.
    if (m_digits > 0 && event->button() == Qt::MiddleButton &&
        QGuiApplication::clipboard()->supportsSelection()) {
        insertChecked(QGuiApplication::clipboard()->text(QClipboard::Selection));
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

// ---------------------------------------------------------------------------------------------
// FolderEdit

FolderEdit::FolderEdit(QWidget* parent) : ButtonEdit(parent) {
    connect(this, &ButtonEdit::buttonClicked, this, &FolderEdit::chooseFolder);
}

bool FolderEdit::chooseFolder() {
    const QString folder = ia::ui().folderName(m_caption, text());
    if (folder.isEmpty())
        return false;
    setText(QDir::toNativeSeparators(folder));
    Q_EMIT folderChosen();
    return true;
}

// ---------------------------------------------------------------------------------------------
// MoneyEdit

MoneyEdit::MoneyEdit(QWidget* parent) : QLineEdit(parent), m_validator(new AmountValidator(this)) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(m_validator);
    display(m_value, false);
    connect(this, &QLineEdit::textEdited, this, [this] {
        m_typed = true;
        // Said at once, while the kopecks are being typed, and again by the field's check.
        const QString why = refusal();
        if (!why.isEmpty() && isVisible())
            QToolTip::showText(mapToGlobal(QPoint(0, height())), why, this);
    });
    connect(this, &QLineEdit::editingFinished, this, &MoneyEdit::commit);
    FocusCheck::attach(this, [this] { return refusal(); });
}

QString MoneyEdit::wholeHryvniasText(const QString& typed) {
    return QStringLiteral("Суми вводяться в цілих гривнях, без копійок: «%1» не прийнято.").arg(typed.trimmed());
}

bool MoneyEdit::hasSeparator() const {
    return text().contains(u'.');  // the field's check turns "," into "."
}

QString MoneyEdit::refusal() const {
    if (m_decimals > 0 || standsForValue() || !hasSeparator())
        return {};
    return wholeHryvniasText(text());
}

bool MoneyEdit::acceptAll(QWidget* window) {
    if (!window)
        return true;
    QList<MoneyEdit*> edits = window->findChildren<MoneyEdit*>();
    // The field being typed in comes first: it is the one the user is looking at.
    if (auto* focused = qobject_cast<MoneyEdit*>(window->focusWidget())) {
        edits.removeAll(focused);
        edits.prepend(focused);
    }
    for (MoneyEdit* edit : edits) {
        if (edit->refusal().isEmpty())
            continue;
        FocusCheck* check = FocusCheck::of(edit);
        if (check && !check->run())
            return false;
    }
    return true;
}

void MoneyEdit::display(Currency value, bool null) {
    m_value = value;
    m_null = null;
    m_typed = false;
    // The masked text is the program's, not typing: the amount's check would strip its grouping
    // blanks, and nothing may be dropped into it while it stands for the value.
    const bool masked = !null && !m_mask.mask().isEmpty() && !hasFocus();
    setValidator(masked ? nullptr : m_validator);
    setAcceptDrops(!masked);
    m_shownText = null ? QString() : masked ? m_mask.format(value) : value.toString(m_decimals);
    setText(m_shownText);
}

void MoneyEdit::setDisplayFormat(const QString& mask) {
    commit();
    m_mask = text::NumberFormat(mask);
    display(m_value, m_null);
}

void MoneyEdit::focusInEvent(QFocusEvent* event) {
    // The plain amount comes back before the line edit selects it for the user.
    if (!m_mask.mask().isEmpty() && standsForValue())
        display(m_value, m_null);
    QLineEdit::focusInEvent(event);
}

void MoneyEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);  // takes what was typed
    // A menu of the field itself keeps the typing going.
    if (event->reason() != Qt::PopupFocusReason && !m_mask.mask().isEmpty() && standsForValue())
        display(m_value, m_null);
}

bool MoneyEdit::standsForValue() const { return !m_typed && text() == m_shownText; }

void MoneyEdit::setDecimals(int decimals) {
    commit();
    m_decimals = qBound(0, decimals, 4);
    // The value itself stays as it was: only its text follows the setting.
    display(m_value, m_null);
}

bool MoneyEdit::isNull() const { return m_allowNull && text().trimmed().isEmpty(); }

Currency MoneyEdit::value() const {
    if (standsForValue())
        return m_null ? Currency() : m_value;
    if (!refusal().isEmpty())
        return m_null ? Currency() : m_value;  // a refused text is no amount: the last one taken stands
    bool ok = false;
    const Currency typed = Currency::parse(text(), &ok);
    return ok ? typed.rounded(m_decimals) : Currency();  // empty, "-" or "." alone: nothing typed
}

void MoneyEdit::setValue(Currency value) {
    const bool changed = m_null || value != m_value;
    display(value, false);
    if (changed)
        Q_EMIT valueChanged(value);
}

void MoneyEdit::whenAmountChanges(MoneyEdit* field, QObject* context, const std::function<void()>& follow) {
    // The text changes as the user types (the amount is what it says) and as the program shows a
    // value; valueChanged also covers a value whose text stays the same (kopecks not shown). A text
    // that changes and leaves the amount as it was (its mask on leaving, its decimals) is no change.
    auto last = std::make_shared<Currency>(field->value());
    const auto changed = [field, last, follow] {
        const Currency now = field->value();
        if (now == *last)
            return;
        *last = now;
        follow();
    };
    QObject::connect(field, &QLineEdit::textChanged, context, changed);
    QObject::connect(field, &MoneyEdit::valueChanged, context, changed);
}

void MoneyEdit::keepSum(MoneyEdit* sum, const std::vector<MoneyEdit*>& parts) {
    // The sum is what the row stores for it: a check run by the save that changes it stops the save
    // as a change of any other stored field does, read-only as the sum is.
    markStoredDisplay(sum);
    const auto add = [sum, parts] {
        Currency total;
        for (const MoneyEdit* part : parts)
            total += part->value();
        sum->setValue(total);
    };
    for (MoneyEdit* part : parts)
        whenAmountChanges(part, sum, add);
}

void MoneyEdit::setNull() {
    if (!m_allowNull) {
        setValue(Currency());
        return;
    }
    const bool changed = !m_null;
    display(Currency(), true);
    if (changed)
        Q_EMIT valueChanged(Currency());
}

void MoneyEdit::commit() {
    if (standsForValue())
        return;
    if (isNull())
        setNull();
    else
        setValue(value());
}

// ---------------------------------------------------------------------------------------------
// DateEdit

DateEdit::DateEdit(QWidget* parent) : ButtonEdit(parent) {
    setButtonText(QStringLiteral("▾"));
    connect(this, &ButtonEdit::buttonClicked, this, &DateEdit::showCalendar);
    connect(this, &QLineEdit::returnPressed, this, &DateEdit::commit);
    FocusCheck::attach(this, [this] { return refusal(); });
}

QString DateEdit::invalidDateText(const QString& typed) {
    return QStringLiteral("Невірна дата: %1").arg(typed.trimmed());
}

QString DateEdit::outOfRangeText(const QDate& date) const {
    const bool early = m_minimum.isValid() && date < m_minimum;
    const bool late = m_maximum.isValid() && date > m_maximum;
    if (!date.isValid() || (!early && !late))
        return {};
    const QString shown = date.toString(kDateFormat);
    if (m_minimum.isValid() && m_maximum.isValid())
        return QStringLiteral("Дата %1 поза межами: допустимі дати з %2 по %3")
            .arg(shown, m_minimum.toString(kDateFormat), m_maximum.toString(kDateFormat));
    if (early)
        return QStringLiteral("Дата %1 поза межами: допустимі дати не раніше %2").arg(shown, m_minimum.toString(kDateFormat));
    return QStringLiteral("Дата %1 поза межами: допустимі дати не пізніше %2").arg(shown, m_maximum.toString(kDateFormat));
}

QString DateEdit::refusal() const {
    if (isEmpty())
        return {};
    const QDate d = date();
    return d.isValid() ? outOfRangeText(d) : invalidDateText(text());
}

void DateEdit::setMinimumDate(const QDate& date) { setDateRange(date, m_maximum); }

void DateEdit::setMaximumDate(const QDate& date) { setDateRange(m_minimum, date); }

void DateEdit::setDateRange(const QDate& minimum, const QDate& maximum) {
    m_minimum = minimum.isValid() ? minimum : QDate();
    m_maximum = maximum.isValid() ? maximum : QDate();
    boundCalendar();
}

void DateEdit::boundCalendar() {
    if (!m_calendar)
        return;
    // The calendar's own bounds where the field has none.
    m_calendar->setDateRange(m_minimum.isValid() ? m_minimum : QDate(100, 1, 1),
                             m_maximum.isValid() ? m_maximum : QDate(9999, 12, 31));
}

bool DateEdit::isEmpty() const {
    for (QChar c : text())
        if (isAsciiDigit(c))
            return false;
    return true;
}

QDate DateEdit::date() const {
    const QStringList parts = text().split(u'.');
    if (parts.size() != 3)
        return {};
    const QString day = parts[0].trimmed(), month = parts[1].trimmed(), year = parts[2].trimmed();
    if (day.isEmpty() || day.size() > 2 || month.isEmpty() || month.size() > 2 || year.size() != 4 ||
        !allDigits(day) || !allDigits(month) || !allDigits(year))
        return {};
    return QDate(year.toInt(), month.toInt(), day.toInt());  // null when no such day
}

bool DateEdit::isAcceptable() const { return refusal().isEmpty(); }

void DateEdit::setMasked(bool masked) {
    if (masked == !inputMask().isEmpty())
        return;
    if (masked) {
        // A date the program put in while unmasked is rewritten in the mask's own digits.
        const QDate d = date();
        const QString keep = isEmpty() ? QString() : d.isValid() ? d.toString(kDateFormat) : text();
        setInputMask(kDateMask);
        setText(keep);
        if (keep.isEmpty())
            setCursorPosition(0);
    } else {
        setInputMask(QString());
        setText(QString());
    }
}

void DateEdit::setDate(const QDate& date) {
    const QDate d = date.isValid() ? date : QDate();
    if (d.isValid()) {
        setMasked(true);
        setText(d.toString(kDateFormat));
    } else if (hasFocus()) {
        setMasked(true);
        setText(QString());
        setCursorPosition(0);
    } else {
        setMasked(false);
    }
    if (d != m_committed) {
        m_committed = d;
        Q_EMIT dateChanged(d);
    }
}

void DateEdit::commit() {
    if (!isAcceptable())
        return;  // the field's own check refuses it when the field is left
    const QDate d = date();
    if (d != m_committed) {
        m_committed = d;
        Q_EMIT dateChanged(d);
    }
}

void DateEdit::focusInEvent(QFocusEvent* event) {
    // The dots and blanks of the mask appear only while the date is being typed; an empty date left
    // alone shows nothing.
    setMasked(true);
    ButtonEdit::focusInEvent(event);
    if (isEmpty())
        setCursorPosition(0);
}

void DateEdit::mousePressEvent(QMouseEvent* event) {
    ButtonEdit::mousePressEvent(event);
    // A click anywhere into an empty date starts the typing at the day.
    if (isEmpty())
        setCursorPosition(0);
}

void DateEdit::focusOutEvent(QFocusEvent* event) {
    ButtonEdit::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason)
        return;
    commit();
    if (isEmpty())
        setMasked(false);
}

void DateEdit::showCalendar() {
    if (isReadOnly() || !isEnabled())
        return;
    if (!m_popup) {
        m_popup = new QFrame(this, Qt::Popup);
        m_popup->setFrameShape(QFrame::StyledPanel);
        auto* layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(2, 2, 2, 2);
        m_calendar = new QCalendarWidget(m_popup);
        m_calendar->setFirstDayOfWeek(Qt::Monday);
        auto* today = new QPushButton(QStringLiteral("Сьогодні"), m_popup);
        today->setObjectName(QStringLiteral("today"));
        layout->addWidget(m_calendar);
        layout->addWidget(today);
        connect(m_calendar, &QCalendarWidget::clicked, this, &DateEdit::pick);
        connect(m_calendar, &QCalendarWidget::activated, this, &DateEdit::pick);
        connect(today, &QPushButton::clicked, this, [this] { pick(QDate::currentDate()); });
        boundCalendar();
    }
    const QDate current = date();
    m_calendar->setSelectedDate(current.isValid() ? current : QDate::currentDate());
    m_popup->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        if (at.y() + m_popup->height() > area.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - m_popup->width())));
    }
    m_popup->move(at);
    m_popup->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void DateEdit::pick(const QDate& date) {
    if (m_popup)
        m_popup->hide();
    setDate(date);
}

// ---------------------------------------------------------------------------------------------
// MemoEdit

MemoEdit::MemoEdit(QWidget* parent) : QPlainTextEdit(parent) {}

void MemoEdit::setMaxLength(int length) { m_maxLength = qMax(0, length); }

int MemoEdit::length() const { return qMax(0, document()->characterCount() - 1); }

QString MemoEdit::text() const {
    QString out = document()->toRawText();
    for (QChar& c : out) {
        switch (c.unicode()) {
        case 0xFDD0:  // the document's marks of a frame's beginning and end
        case 0xFDD1:
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
            c = u'\n';
            break;
        default:
            break;
        }
    }
    return out;
}

void MemoEdit::setEnterMovesFocus(bool moves) { EnterAsTab::setMovesFocus(this, moves); }

int MemoEdit::room() const {
    const QTextCursor cursor = textCursor();
    return m_maxLength - (length() - (cursor.selectionEnd() - cursor.selectionStart()));
}

QString MemoEdit::plainInput(QString text) const {
    // A memo whose Enter moves on holds one line however it wraps: a line break that comes in is a
    // blank, as in every other field. One that keeps lines keeps the breaks, written one way.
    const bool lines = !EnterAsTab::movesFocus(this);
    if (lines) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
    }
    return text::blankUnprintableCp1251(text, lines);
}

bool MemoEdit::typesText(const QKeyEvent* event) {
    // What the text control would insert for the key: a format character (a joiner typed with
    // Ctrl+Shift) always, anything else that is no control and comes without Ctrl, an emoji (two
    // QChars) included. Delete and Backspace carry DEL and BS and edit.
    const QString t = event->text();
    if (t.isEmpty())
        return false;
    const QChar c = t.front();
    if (c.category() == QChar::Other_Format)
        return true;
    const auto mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    if (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    return c.unicode() >= 0x20 && c.unicode() != 0x7F && !(c.unicode() >= 0x80 && c.unicode() < 0xA0);
}

void MemoEdit::insertWithin(QString text) {
    text = plainInput(std::move(text));
    if (m_maxLength == 0) {
        insertPlainText(text);
        return;
    }
    int fits = qMin(int(text.size()), room());
    if (fits < int(text.size()) && fits > 0 && text[fits - 1].isHighSurrogate())
        --fits;  // never half a character
    if (fits <= 0)
        return;
    QTextCursor cursor = textCursor();
    cursor.insertText(text.left(fits));
    setTextCursor(cursor);
    ensureCursorVisible();
}

void MemoEdit::keyPressEvent(QKeyEvent* event) {
    if (!isReadOnly()) {
        QString typed;
        const int key = event->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enter)
            typed = QStringLiteral("\n");
        else if (key == Qt::Key_Tab && !tabChangesFocus() && event->modifiers() == Qt::NoModifier)
            typed = QStringLiteral("\t");
        else if (typesText(event))
            typed = event->text();
        // A line break where Enter moves on (Shift or Ctrl with it, or no window moving the focus)
        // types nothing; a tab types a blank.
        if (enter && EnterAsTab::movesFocus(this)) {
            event->accept();
            return;
        }
        // Editing and moving keys pass; a key that would type past the limit types what fits.
        if (!typed.isEmpty() && (plainInput(typed) != typed || (m_maxLength > 0 && typed.size() > room()))) {
            insertWithin(typed);
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MemoEdit::insertFromMimeData(const QMimeData* source) {
    if (!source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    insertWithin(source->text());  // pasted, dropped or pasted with the middle button
}

void MemoEdit::inputMethodEvent(QInputMethodEvent* event) {
    QString commit = event->commitString();
    const QString plain = plainInput(commit);
    if (plain != commit || (m_maxLength > 0 && !commit.isEmpty() && commit.size() > room())) {
        if (m_maxLength > 0)
            commit = plain.left(qMax(0, room()));
        else
            commit = plain;
        QInputMethodEvent cut(event->preeditString(), event->attributes());
        cut.setCommitString(commit, event->replacementStart(), event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&cut);
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

// ---------------------------------------------------------------------------------------------
// RadioGroup

RadioGroup::RadioGroup(const QString& title, QWidget* parent)
    : QGroupBox(title, parent), m_group(new QButtonGroup(this)), m_layout(new QGridLayout(this)) {
    m_group->setExclusive(true);
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            changed(id);
    });
}

QRadioButton* RadioGroup::button(int index) const {
    return qobject_cast<QRadioButton*>(m_group->button(index));
}

void RadioGroup::setItems(const QStringList& items) {
    const QList<QAbstractButton*> old = m_group->buttons();
    for (QAbstractButton* b : old) {
        m_group->removeButton(b);
        delete b;
    }
    m_items = items;
    for (int i = 0; i < items.size(); ++i)
        m_group->addButton(new QRadioButton(items[i], this), i);
    changed(-1);
    arrange();
}

void RadioGroup::setColumns(int columns) {
    m_columns = qMax(1, columns);
    arrange();
}

void RadioGroup::arrange() {
    while (m_layout->count() > 0)
        delete m_layout->takeAt(0);
    const int n = int(m_items.size());
    const int perColumn = qMax(1, (n + m_columns - 1) / m_columns);
    for (int i = 0; i < n; ++i)
        m_layout->addWidget(button(i), i % perColumn, i / perColumn);
}

void RadioGroup::setItemIndex(int index) {
    if (index < 0 || index >= m_items.size())
        index = -1;
    if (index == m_index)
        return;
    if (index >= 0) {
        button(index)->setChecked(true);  // idToggled reports it
        return;
    }
    // An exclusive group never lets its last checked button go by itself.
    m_group->setExclusive(false);
    if (QAbstractButton* b = m_group->checkedButton())
        b->setChecked(false);
    m_group->setExclusive(true);
    changed(-1);
}

void RadioGroup::changed(int index) {
    if (index == m_index)
        return;
    m_index = index;
    Q_EMIT itemIndexChanged(index);
}
