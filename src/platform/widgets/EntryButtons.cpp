#include "platform/widgets/EntryButtons.h"

#include "platform/interaction/Interaction.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/FocusCheck.h"
#include "platform/widgets/ScreenFit.h"
#include "platform/widgets/StatusHints.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include <algorithm>
#include <utility>
#include <vector>

EntryButtons makeEntryButtons(QDialog* window, const QString& saveText, const QKeySequence& clearKey) {
    // The buttons join the window with the layout that places them, so they come after its fields
    // in the focus chain wherever the window builds them.
    const auto button = [](const QString& text, const char* name) {
        auto* b = new QPushButton(text);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    const auto action = [window](const QString& text, const char* name, const QKeySequence& key) {
        auto* a = new QAction(text, window);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        window->addAction(a);
        return a;
    };
    EntryButtons e;
    e.bSave = button(saveText, "bSave");
    // A click on the save keeps the focus in the field it was made from, so that the save can
    // run that field's exit check first (entrySaveChecks), as F4 does.
    e.bSave->setFocusPolicy(Qt::TabFocus);
    e.bCut = button(QStringLiteral("Очистити"), "bCut");
    e.bCancel = button(QStringLiteral("Закрити"), "bCancel");
    FocusCheck::setExempt(e.bCancel);
    QObject::connect(e.bCancel, &QPushButton::clicked, window, &QDialog::reject);
    e.acSave = action(saveText, "acSave", QKeySequence(Qt::Key_F4));
    e.acClear = action(QStringLiteral("Очистити"), "acClear", clearKey);
    e.row = new QHBoxLayout;
    e.row->addStretch();
    e.row->addWidget(e.bSave);
    e.row->addWidget(e.bCut);
    e.row->addWidget(e.bCancel);
    return e;
}

namespace {

// Stands in for the current interaction while a field's check runs: everything goes on to it, and
// what asked the user something (a question, a chooser or any other window run modally, a file
// dialog, a preview) is counted. Error and plain message boxes are not: they ask nothing, and a
// check that shows one and lets the field go would otherwise stop every save started from it.
class AskCounter : public ia::ForwardingInteraction {
public:
    int asks() const { return m_asks; }

    bool warningYesNo(const QString& text) override {
        ++m_asks;
        return inner().warningYesNo(text);
    }
    bool confirmYesNo(const QString& text) override {
        ++m_asks;
        return inner().confirmYesNo(text);
    }
    int threeButtons(const QString& caption, const QString& text, ia::Icon icon, const QStringList& buttons,
                     const QStringList& hints) override {
        ++m_asks;
        return inner().threeButtons(caption, text, icon, buttons, hints);
    }
    QString openFileName(const QString& caption, const QString& startDir, const QString& filter) override {
        ++m_asks;
        return inner().openFileName(caption, startDir, filter);
    }
    QString saveFileName(const QString& caption, const QString& startDir, const QString& filter,
                         const QString& suggestedName) override {
        ++m_asks;
        return inner().saveFileName(caption, startDir, filter, suggestedName);
    }
    QString folderName(const QString& caption, const QString& startDir) override {
        ++m_asks;
        return inner().folderName(caption, startDir);
    }
    int runModal(QDialog* dialog) override {
        ++m_asks;
        return inner().runModal(dialog);
    }
    void showPreview(const report::Document& doc, int zoomPercent) override {
        ++m_asks;
        inner().showPreview(doc, zoomPercent);
    }

private:
    int m_asks = 0;
};

const char* const kStoredProperty = "entryStoredDisplay";
const char* const kNoticeName = "saveNotice";

// What a field shows, as the save would take it; false for a widget the save does not take (a
// caption, a name panel, a button) or that a field around it stands for. Fields that take input
// count, and so do read-only editors (a code or name filled in from a book, a unit's level): the
// save stores what they show. Panels, labels and read-only amounts (running totals) count only
// when the window has marked them as stored (markStoredDisplay).
bool fieldValue(const QWidget* w, QString& value) {
    const QVariant mark = w->property(kStoredProperty);
    const bool marked = mark.isValid() && mark.toBool();
    if (mark.isValid() && !marked)
        return false;
    if (const auto* money = qobject_cast<const MoneyEdit*>(w)) {
        if (money->isReadOnly() && !marked)
            return false;
        value = money->isNull() ? QString() : money->value().toString(4);
        return true;
    }
    if (const auto* date = qobject_cast<const DateEdit*>(w)) {
        value = date->isEmpty() ? QString()
                : date->date().isValid() ? date->date().toString(Qt::ISODate)
                                         : date->text();
        return true;
    }
    if (const auto* line = qobject_cast<const QLineEdit*>(w)) {
        // The line inside a spin box or a combo box is that field's own.
        if (qobject_cast<const QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<const QComboBox*>(w->parentWidget()))
            return false;
        value = line->text();
        return true;
    }
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (!marked)
            return false;
        value = label->text();
        return true;
    }
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) {
        value = spin->text();
        return true;
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
        value = QString::number(combo->currentIndex()) + u'|' + combo->currentText();
        return true;
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        if (!button->isCheckable())
            return false;
        value = button->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        return true;
    }
    if (const auto* memo = qobject_cast<const MemoEdit*>(w)) {
        value = memo->text();
        return true;
    }
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w)) {
        value = plain->toPlainText();
        return true;
    }
    if (const auto* rich = qobject_cast<const QTextEdit*>(w)) {
        value = rich->toPlainText();
        return true;
    }
    return false;
}

// The values of the window's fields that the save stores and the user can see, except `checked`
// (whose own check may tidy its text), in the window's order. Windows of their own (a calendar's
// pop-up, a picker) are not the window's. A field the window keeps hidden (a number a look-up
// fills in for the save, which looks it up again itself; a code of another kind of budget) is left
// out: a stop for it would show the user nothing to look at, only a save that did not happen.
std::vector<std::pair<const QWidget*, QString>> fieldValues(QWidget* window, const QWidget* checked) {
    std::vector<std::pair<const QWidget*, QString>> out;
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (const QWidget* w : widgets) {
        if (w->window() != window || (checked && (w == checked || checked->isAncestorOf(w))))
            continue;
        // Hidden itself or in a hidden group; a window not shown yet (tests) counts as shown.
        if (!w->isVisibleTo(window))
            continue;
        QString value;
        if (fieldValue(w, value))
            out.emplace_back(w, std::move(value));
    }
    return out;
}

// What a stopped save tells the user: the fields whose checks stopped it, what those checks
// filled in (each field by its caption, with the value it now shows), and whether one of them
// asked anything.
struct SaveStop {
    QStringList checked;
    QStringList filled;
    bool asked = false;
    bool stopped = false;
};

// A label the window shows with the field, as the user reads it: without its mnemonic mark, a
// trailing colon or blanks.
QString captionText(const QString& text) {
    QString out = StatusHints::withoutMnemonic(text).simplified();
    while (out.endsWith(u':'))
        out.chop(1);
    return out.trimmed();
}

// The layout of `in` (or one nested in it) that places `w` itself.
QLayout* layoutPlacing(QLayout* in, const QWidget* w) {
    if (!in)
        return nullptr;
    if (in->indexOf(w) >= 0)
        return in;
    for (int i = 0; i < in->count(); ++i)
        if (QLayout* found = layoutPlacing(in->itemAt(i)->layout(), w))
            return found;
    return nullptr;
}

QString captionOf(const QWidget* w, int depth = 0);

// A label that captions a field, not one that shows a value the save stores.
bool isCaptionLabel(const QWidget* w) {
    const auto* label = qobject_cast<const QLabel*>(w);
    if (!label)
        return false;
    const QVariant mark = label->property(kStoredProperty);
    return !(mark.isValid() && mark.toBool());
}

// The caption of the widget a layout places at `item`: a label's text, or the caption of a field
// (a name panel beside its code is known by the code's caption).
QString captionAt(QLayoutItem* item, const QWidget* window, int depth) {
    QWidget* other = item ? item->widget() : nullptr;
    if (!other || !other->isVisibleTo(window))
        return {};
    if (auto* label = qobject_cast<QLabel*>(other)) {
        const QVariant mark = label->property(kStoredProperty);
        if (!(mark.isValid() && mark.toBool()))
            return captionText(label->text());
    }
    return depth == 0 ? captionOf(other, depth + 1) : QString();
}

// The caption the window shows for `w`: its accessible name; a label whose buddy it is; else the
// label placed just before it (in its grid row, its form row or its line); else its tool tip.
QString captionOf(const QWidget* w, int depth) {
    if (!w->accessibleName().isEmpty())
        return captionText(w->accessibleName());
    const QWidget* window = w->window();
    for (const QLabel* label : window->findChildren<QLabel*>())
        if (label->buddy() == w && label->isVisibleTo(window))
            return captionText(label->text());
    QLayout* layout = w->parentWidget() ? layoutPlacing(w->parentWidget()->layout(), w) : nullptr;
    QString caption;
    if (auto* form = qobject_cast<QFormLayout*>(layout)) {
        if (auto* label = qobject_cast<QLabel*>(form->labelForField(const_cast<QWidget*>(w))))
            caption = captionText(label->text());
    } else if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(w), &row, &column, &rowSpan, &columnSpan);
        // The nearest shown widget to its left in its row, and the nearest above it in its column.
        int nearest = -1, nearestAbove = -1;
        QLayoutItem* before = nullptr;
        QLayoutItem* above = nullptr;
        bool labelBefore = false;
        for (int i = 0; i < grid->count(); ++i) {
            int r = 0, c = 0, rs = 0, cs = 0;
            grid->getItemPosition(i, &r, &c, &rs, &cs);
            QWidget* other = grid->itemAt(i)->widget();
            if (!other || other == w || !other->isVisibleTo(window))
                continue;
            if (r == row && c < column) {
                labelBefore = labelBefore || isCaptionLabel(other);
                if (c > nearest) {
                    nearest = c;
                    before = grid->itemAt(i);
                }
            }
            if (r + rs <= row && c <= column && column < c + cs && r > nearestAbove) {
                nearestAbove = r;
                above = grid->itemAt(i);
            }
        }
        // A row of fields with no caption of their own, under a row of labels (the amounts of a
        // group, each under its code): each field goes by the label over it.
        if (!labelBefore && above && isCaptionLabel(above->widget()))
            caption = captionText(static_cast<QLabel*>(above->widget())->text());
        if (caption.isEmpty())
            caption = captionAt(before, window, depth);
    } else if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
        const int at = box->indexOf(w);
        for (int i = at - 1; i >= 0 && caption.isEmpty(); --i) {
            QWidget* other = box->itemAt(i)->widget();
            if (other && other->isVisibleTo(window)) {
                caption = captionAt(box->itemAt(i), window, depth);
                break;
            }
        }
    }
    if (caption.isEmpty() && !w->toolTip().isEmpty())
        caption = captionText(w->toolTip());
    return caption;
}

// What `w` shows, as the user reads it.
QString shownText(const QWidget* w) {
    QString text;
    if (const auto* line = qobject_cast<const QLineEdit*>(w))
        text = line->text();
    else if (const auto* label = qobject_cast<const QLabel*>(w))
        text = label->text();
    else if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
        text = spin->text();
    else if (const auto* combo = qobject_cast<const QComboBox*>(w))
        text = combo->currentText();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->isChecked() ? QStringLiteral("відмічено") : QStringLiteral("не відмічено");
    else if (const auto* memo = qobject_cast<const MemoEdit*>(w))
        text = memo->text();
    else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w))
        text = plain->toPlainText();
    else if (const auto* rich = qobject_cast<const QTextEdit*>(w))
        text = rich->toPlainText();
    text = text.simplified();
    if (text.isEmpty())
        return QStringLiteral("порожньо");
    constexpr int kLongest = 60;
    if (text.size() > kLongest)
        text = text.left(kLongest - 1).trimmed() + QChar(0x2026);
    return u'«' + text + u'»';
}

// The caption of a field as the window shows it: a check box's own text, else captionOf.
QString ownCaption(const QWidget* w) {
    QString caption;
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        caption = captionText(button->text());
    return caption.isEmpty() ? captionOf(w) : caption;
}

// The titled group box `w` sits in within its window, or none.
const QGroupBox* titledGroupOf(const QWidget* w) {
    const QWidget* window = w->window();
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (const auto* box = qobject_cast<const QGroupBox*>(p); box && !captionText(box->title()).isEmpty())
            return box;
    return nullptr;
}

// The caption a stopped save names `w` by: its own, and where a field of another group of the
// window goes by the same one (the "Всього" of two groups of amounts), its group's title after it.
QString fieldCaption(const QWidget* w) {
    const QString caption = ownCaption(w);
    const QGroupBox* group = caption.isEmpty() ? nullptr : titledGroupOf(w);
    if (!group)
        return caption;
    for (const auto& [other, value] : fieldValues(const_cast<QWidget*>(w->window()), nullptr))
        if (other != w && titledGroupOf(other) != group && ownCaption(other) == caption)
            return QStringLiteral("%1 (%2)").arg(caption, captionText(group->title()));
    return caption;
}

// "«Caption» — «value»" for a field a check changed.
QString filledText(const QWidget* w) {
    const QString caption = fieldCaption(w);
    const QString value = shownText(w);
    return caption.isEmpty() ? value : u'«' + caption + QStringLiteral("» — ") + value;
}

// What the user presses to save again: F4 where the window has it, else the first button that
// saves it (its "OK", or the "Закрити" that saves).
QString saveCommandText(const QWidget* window) {
    for (const QAction* a : window->actions())
        if (a->shortcuts().contains(QKeySequence(Qt::Key_F4)))
            return QStringLiteral("F4");
    for (const QPushButton* b : window->findChildren<QPushButton*>())
        if (b->window() == window && b->isVisibleTo(window) && !FocusCheck::isExempt(b) && !b->text().isEmpty())
            return u'«' + captionText(b->text()) + u'»';
    return QStringLiteral("F4");
}

// The window's notice line, made and placed above its buttons the first time a save stops.
QLabel* noticeOf(QWidget* window, bool make) {
    if (auto* notice = window->findChild<QLabel*>(QString::fromLatin1(kNoticeName), Qt::FindDirectChildrenOnly))
        return notice;
    if (!make)
        return nullptr;
    auto* notice = new QLabel(window);
    notice->setObjectName(QString::fromLatin1(kNoticeName));
    notice->setTextFormat(Qt::PlainText);
    notice->setWordWrap(true);
    notice->setTextInteractionFlags(Qt::NoTextInteraction);
    QFont bold = notice->font();
    bold.setBold(true);
    notice->setFont(bold);
    notice->hide();
    if (auto* box = qobject_cast<QBoxLayout*>(window->layout())) {
        // The buttons' row is the last row of the window that is a layout of its own.
        int at = -1;
        for (int i = box->count() - 1; i >= 0 && at < 0; --i)
            if (box->itemAt(i)->layout())
                at = i;
        box->insertWidget(at < 0 ? box->count() : at, notice);
    } else if (auto* grid = qobject_cast<QGridLayout*>(window->layout())) {
        grid->addWidget(notice, grid->rowCount(), 0, 1, -1);
    }
    return notice;
}

// The height `window` wants at `width` for every item of its layout to have at least the room it
// must have, the notice line wrapped to the width it then gets.
int wantedHeight(QWidget* window, const QLabel* notice, int width) {
    const int least = window->layout()->totalMinimumSize().height();
    const int noticeWidth = qMax(1, notice->width() + width - window->width());
    return least + qMax(0, notice->heightForWidth(noticeWidth) - notice->minimumSizeHint().height());
}

// The notice line may run to several lines in a narrow window. The window then makes room for it
// rather than squeeze its fields under it (a radio group cut in half, buttons over each other):
// it grows as tall as it needs, and where the screen has not the height, wider, so that the line
// takes fewer lines.
void makeRoom(QWidget* window, QLabel* notice) {
    QLayout* layout = window->layout();
    // A window not shown yet takes the size its contents ask for when it is.
    if (!layout || !window->isVisible() || window->isMaximized() || window->isFullScreen())
        return;
    layout->activate();
    const QSize most = screenfit::maxClientSize(window).expandedTo(window->size());
    int width = window->width();
    int height = wantedHeight(window, notice, width);
    while (height > most.height() && width < most.width()) {
        width = qMin(most.width(), width + 40);
        height = wantedHeight(window, notice, width);
    }
    const QSize wanted(width, qMin(most.height(), qMax(height, window->height())));
    if (wanted != window->size())
        window->resize(wanted);
}

void showStop(QWidget* window, const SaveStop& stop) {
    if (!window || !stop.stopped)
        return;
    QString text = QStringLiteral("Не збережено: ");
    const QString checks = stop.checked.isEmpty() ? QString()
                           : stop.checked.size() == 1
                               ? QStringLiteral("перевірка поля «%1»").arg(stop.checked.first())
                               : QStringLiteral("перевірка полів «%1»").arg(stop.checked.join(QStringLiteral("», «")));
    const QString who = checks.isEmpty() ? QStringLiteral("перевірка") : checks;
    if (!stop.filled.isEmpty())
        text += who + QStringLiteral(" заповнила ") + stop.filled.join(QStringLiteral(", "));
    else if (stop.asked)
        text += who + QStringLiteral(" запитувала вас");
    else
        text += who + QStringLiteral(" змінила дані вікна");
    if (!stop.filled.isEmpty() && stop.asked)
        text += QStringLiteral(" після вашої відповіді");
    text += QStringLiteral(". Перевірте і натисніть %1 ще раз, щоб зберегти.").arg(saveCommandText(window));
    QLabel* notice = noticeOf(window, true);
    notice->setText(text);
    notice->show();
    makeRoom(window, notice);
#if QT_CONFIG(accessibility)
    QAccessibleEvent alert(notice, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
#endif
}

// Runs one check the save makes of `field` (the check returns false when it refused, having said
// so). True when the save may go on: the check let the field go, asked the user nothing and left
// every other field the save stores as it was. Otherwise what the save would store is not what
// the user saw when pressing it: the window stays as the check left it, to be looked at, `stop`
// takes what changed, and the next save takes the window as it then stands.
bool checkKeepsWindow(QWidget* window, const QWidget* field, const std::function<bool()>& check, SaveStop& stop) {
    if (!window)
        return check();
    const auto before = fieldValues(window, field);
    QString fieldBefore;
    const bool fieldShown = field && fieldValue(field, fieldBefore);
    int asks = 0;
    {
        AskCounter counter;
        if (!check())
            return false;
        asks = counter.asks();
    }
    const auto after = fieldValues(window, field);
    if (asks == 0 && after == before)
        return true;
    stop.stopped = true;
    stop.asked = stop.asked || asks > 0;
    if (field) {
        const QString caption = fieldCaption(field);
        if (!caption.isEmpty() && !stop.checked.contains(caption))
            stop.checked << caption;
        // The field's own value counts when its check put another in, not when it only tidied it.
        QString fieldAfter;
        if (fieldShown && fieldValue(field, fieldAfter) && fieldAfter.trimmed() != fieldBefore.trimmed())
            stop.filled << filledText(field);
    }
    for (const auto& [w, value] : after) {
        const auto was = std::find_if(before.begin(), before.end(), [w = w](const auto& b) { return b.first == w; });
        if (was == before.end() || was->second != value)
            stop.filled << filledText(w);
    }
    stop.filled.removeDuplicates();
    return false;
}

}  // namespace

void markStoredDisplay(QWidget* display, bool stored) {
    if (display)
        display->setProperty(kStoredProperty, stored);
}

void markStoredDisplay(std::initializer_list<QWidget*> displays) {
    for (QWidget* w : displays)
        markStoredDisplay(w);
}

bool entrySaveChecks(QWidget* window) {
    if (!window)
        return true;
    // A notice of an earlier stop speaks of the window as it was then.
    clearSaveNotice(window);
    QWidget* focused = window->focusWidget();
    // The focus may sit on an editor's inner part (a line inside a composite field).
    for (QWidget* w = focused; w && w != window; w = w->parentWidget())
        if (FocusCheck* check = FocusCheck::of(w)) {
            SaveStop stop;
            if (!checkKeepsWindow(window, check->field(), [check] { return check->run(); }, stop)) {
                showStop(window, stop);
                return false;
            }
            break;
        }
    // An amount refused in a field that was not left (a separator typed under whole hryvnias).
    return MoneyEdit::acceptAll(window);
}

bool recheckCodes(const std::vector<CodeRecheck>& codes) {
    // A look-up that fills in or changes what the window shows, or asks anything, stops the save
    // as the focused field's check does. The later codes are still looked up, so that the window
    // shows at once everything the books now give, and the next save takes it as it then stands.
    SaveStop stop;
    QWidget* stoppedWindow = nullptr;
    for (const CodeRecheck& code : codes) {
        QString refusal;
        QWidget* window = code.field ? code.field->window() : nullptr;
        bool failed = false;
        const bool kept = checkKeepsWindow(window, code.field, [&] {
            failed = !ia::guarded([&] { refusal = code.check(); });
            return !failed;
        }, stop);
        if (failed)
            return false;
        if (!refusal.isEmpty()) {
            ia::ui().errorMessage(refusal);
            if (code.field) {
                code.field->setFocus(Qt::OtherFocusReason);
                if (auto* edit = qobject_cast<QLineEdit*>(code.field))
                    edit->selectAll();
            }
            return false;
        }
        if (!kept && !stoppedWindow)
            stoppedWindow = window;
    }
    showStop(stoppedWindow, stop);
    return !stop.stopped;
}

std::vector<std::pair<const QWidget*, QString>> savedFieldCaptions(QWidget* window) {
    std::vector<std::pair<const QWidget*, QString>> out;
    if (!window)
        return out;
    for (const auto& [w, value] : fieldValues(window, nullptr))
        out.emplace_back(w, fieldCaption(w));
    return out;
}

QString saveNoticeText(const QWidget* window) {
    const QLabel* notice = window ? noticeOf(const_cast<QWidget*>(window), false) : nullptr;
    return notice && !notice->isHidden() ? notice->text() : QString();
}

void clearSaveNotice(QWidget* window) {
    if (QLabel* notice = window ? noticeOf(window, false) : nullptr) {
        notice->clear();
        notice->hide();
    }
}
