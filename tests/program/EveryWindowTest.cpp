// Every window the main window reaches, and the entry windows its registers open, on a laptop's
// 1366x768 screen: the window with its title bar fits above a task bar and stays on the screen,
// shows every field it has room for without scrolling, opens on a field or a grid rather than a
// button of the window or of its tool bar, shows every command of its tool bars on the bar on each
// of its tabs, a click on a drop-down command opens its menu, Enter moves on from every radio group
// of an entry window as from any field, and no text field keeps a tab or line break pasted into it.
// A click on a value panel or a read-only field takes the keys, and typing then changes nothing; a
// stopped save's longest line leaves every field its room and names each field by its own caption.
#include "RegisterParts.h"
#include "app/EntryPoints.h"
#include "app/clClear.h"
#include "app/clMainForm.h"
#include "commitments/clCommitFin.h"
#include "commitments/clCommitUr.h"
#include "commitments/clR_ZalDoc.h"
#include "data/BookFixture.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "distrib/clDistrib.h"
#include "distrib/clDistribR.h"
#include "distrib/clOrder.h"
#include "documents/orders/clPayCash.h"
#include "documents/orders/clPayOrder.h"
#include "documents/orders/clPayOther.h"
#include "documents/orders/clPaySubv.h"
#include "plans/clVPlanR.h"
#include "plans/clVPlanm.h"
#include "platform/dbf/DbfFile.h"
#include "platform/ini/IniFile.h"
#include "platform/interaction/ScriptedInteraction.h"
#include "support/MainWindowFixture.h"
#include "support/MouseClick.h"
#include "platform/widgets/Editors.h"
#include "platform/widgets/EnterAsTab.h"
#include "platform/widgets/EntryButtons.h"
#include "platform/widgets/FocusCheck.h"
#include "platform/widgets/NamePanel.h"
#include "platform/widgets/ReadOnlyLook.h"
#include "platform/text/Printable.h"
#include "platform/widgets/ToolBars.h"
#include "refbooks/clNDI.h"
#include "schema/Schema.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// 768 lines less a task bar of 28, and the window's own title bar of 30 (the offscreen platform
// draws no frame, so the title bar is counted here).
constexpr int kScreenWidth = 1366;
constexpr int kWorkHeight = 740;
constexpr int kTitleBar = 30;
// The most a window's inside may take: the screen less the title bar and the borders of 8.
constexpr int kMostWidth = kScreenWidth - 16;
constexpr int kMostHeight = kWorkHeight - kTitleBar - 8;

const QList<QVariantList> kBudgets{
    {"9900000000", "Державний бюджет", 750, 7501, 0, QVariant(), "ДБ"},
    {"0920100000", "Бюджет міста Івано-Франківськ", 992, QVariant(), 0, QVariant(), "ТКВМБ"},
};

// The commands of a register that open its entry windows.
const QSet<QString> kEntryCommands{"acInsertItem", "acInsertItem1", "acInsertItem2", "acInsertItem3",
                                   "acInsertItemUF", "acInsert", "acInsertKosht", "acInsertPlan", "acNew"};

void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void pressEnter(QWidget* w) {
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(w, &up);
}

bool sameGroup(const QRadioButton* a, const QWidget* b) {
    const auto* r = qobject_cast<const QRadioButton*>(b);
    if (!r)
        return false;
    if (a->group() || r->group())
        return a->group() == r->group();
    return a->parentWidget() == r->parentWidget();
}

class EveryWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        registerEveryPart();
        fixture::fillBook(folder, "Budget", kBudgets);
    }

    void start(const QString& budg) {
        IniFile ini(folder + "/QZ5Svr.INI");
        ini.writeString("DBConnection", "BUDG", budg);
        // The settings the registers want before they open.
        ini.writeString("DBConnection", "cxObl", "10");
        ini.writeString("DBConnection", "cxRiv", "1");
        ini.writeString("DBConnection", "cxSrk", "1");
        MainWindowTest::start();
    }

    // Looks a window over as a user of a small laptop would meet it.
    void inspect(QDialog* d) {
        const QString name = QString::fromLatin1(d->metaObject()->className());
        opened << name;
        for (QAction* a : d->findChildren<QAction*>())
            if (!a->objectName().isEmpty())
                captions.insert(name + u'/' + a->objectName(), a->text());
        for (QToolButton* b : d->findChildren<QToolButton*>())
            if (!b->objectName().isEmpty() && !b->objectName().startsWith(u"qt_"))
                captions.insert(name + u'/' + b->objectName(), b->text());
        d->show();
        QApplication::setActiveWindow(d);
        settle();
        const QRect frame = d->frameGeometry();
        if (frame.width() > kScreenWidth || frame.height() + kTitleBar > kWorkHeight)
            faults << QStringLiteral("%1: %2x%3").arg(name).arg(frame.width()).arg(frame.height());
        if (!QGuiApplication::primaryScreen()->geometry().contains(frame))
            faults << QStringLiteral("%1: off the screen at %2,%3").arg(name).arg(frame.left()).arg(frame.top());
        // The user starts typing where the window opens, never on a button of the window or of its
        // tool bar, nor on its row of tabs, where typing and Enter do nothing.
        if (auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
            button && (qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button)))
            faults << QStringLiteral("%1: opens on the button \"%2\"").arg(name, button->text());
        if (qobject_cast<QTabBar*>(QApplication::focusWidget()))
            faults << QStringLiteral("%1: opens on its row of tabs").arg(name);
        // A window that could grow shows all its fields rather than scroll them, and an entry
        // window (one without a tool bar) gives its fields the room they ask for.
        for (QScrollArea* area : d->findChildren<QScrollArea*>())
            if (area->isVisibleTo(d) && area->verticalScrollBar()->maximum() > 0 &&
                d->height() < kMostHeight)
                faults << QStringLiteral("%1: its fields scroll at %2x%3").arg(name).arg(d->width()).arg(d->height());
        const QSize wanted = d->sizeHint().boundedTo(QSize(kMostWidth, kMostHeight));
        if (d->findChildren<QToolBar*>().isEmpty() && (d->width() < wanted.width() || d->height() < wanted.height()))
            faults << QStringLiteral("%1: opens at %2x%3, its fields ask for %4x%5")
                          .arg(name)
                          .arg(d->width())
                          .arg(d->height())
                          .arg(wanted.width())
                          .arg(wanted.height());
        checkToolBars(d, name);
        // A drop-down command opens its menu on a click anywhere on it; only a button whose menu
        // merely repeats its own command may run that command on a click instead.
        for (QToolButton* b : d->findChildren<QToolButton*>()) {
            QMenu* menu = b->menu();
            if (!menu || b->objectName().startsWith(u"qt_") || b->popupMode() == QToolButton::InstantPopup)
                continue;
            const QList<QAction*> items = menu->actions();
            if (items.size() == 1 && items.first()->text() == b->text())
                continue;
            faults << QStringLiteral("%1: a click on \"%2\" does not open its menu").arg(name, b->text());
        }
        // The window keeps its size, so its buttons stay under the mouse, when its name panels
        // fill with long names.
        const QList<NamePanel*> panels = d->findChildren<NamePanel*>();
        if (!panels.isEmpty()) {
            const QSize before = d->size();
            QStringList kept;
            for (NamePanel* p : panels) {
                kept << p->text();
                p->setText(QString(200, u'Ш'));
            }
            settle();
            if (d->size() != before)
                faults << QStringLiteral("%1: grew from %2x%3 to %4x%5 with long names")
                              .arg(name)
                              .arg(before.width())
                              .arg(before.height())
                              .arg(d->width())
                              .arg(d->height());
            for (int i = 0; i < panels.size(); ++i)
                panels[i]->setText(kept[i]);
        }
        // Every name panel lies inside its window and over no other: a name ends in "…" within
        // the window, and the code beside it stays in sight.
        QList<QPair<const NamePanel*, QRect>> placed;
        for (const NamePanel* p : panels)
            if (p->isVisibleTo(d))
                placed.append({p, QRect(p->mapTo(d, QPoint(0, 0)), p->size())});
        for (qsizetype i = 0; i < placed.size(); ++i) {
            const auto& [p, r] = placed[i];
            if (!d->rect().contains(r))
                faults << QStringLiteral("%1: name panel %2 at x %3..%4 runs out of the window %5 px wide")
                              .arg(name, p->objectName())
                              .arg(r.left())
                              .arg(r.right())
                              .arg(d->width());
            for (qsizetype j = i + 1; j < placed.size(); ++j)
                if (r.intersects(placed[j].second))
                    faults << QStringLiteral("%1: name panels %2 (x %3..%4) and %5 (x %6..%7) lie over each other")
                                  .arg(name, p->objectName())
                                  .arg(r.left())
                                  .arg(r.right())
                                  .arg(placed[j].first->objectName())
                                  .arg(placed[j].second.left())
                                  .arg(placed[j].second.right());
        }
        // A code field shows its whole code beside its button.
        for (ButtonEdit* e : d->findChildren<ButtonEdit*>()) {
            if (!e->isVisibleTo(d) || e->digitsMask() <= 0 || e->digitsMask() > 12)
                continue;
            const int needed = e->fontMetrics().horizontalAdvance(QString(e->digitsMask(), u'8')) +
                               e->button()->width() + 4;
            if (e->width() < needed)
                faults << QStringLiteral("%1: code field %2 is %3 px, its %4 digits want %5")
                              .arg(name, e->objectName())
                              .arg(e->width())
                              .arg(e->digitsMask())
                              .arg(needed);
        }
        if (d->findChild<EnterAsTab*>(QString(), Qt::FindDirectChildrenOnly))
            checkRadioGroups(d, name);
        checkPastes(d, name);
        if (kSaveStepWindows.contains(name)) {
            checkSaveStop(d, name);
            checkRoomForTheLongestSaveLine(d, name);
            checkSaveCaptions(d, name);
        }
        checkValuePanels(d, name);
        // A field that takes no typing looks it (the window's colour, not an editable field's
        // white) and takes the focus on a click, so that typing after the click goes nowhere.
        for (QLineEdit* e : d->findChildren<QLineEdit*>()) {
            if (!e->isVisibleTo(d) || !e->isReadOnly() || qobject_cast<QAbstractSpinBox*>(e->parentWidget()))
                continue;
            ++readOnlyFields;
            if (e->palette().color(QPalette::Base) != e->palette().color(QPalette::Window))
                faults << QStringLiteral("%1: read-only field %2 looks editable").arg(name, e->objectName());
            if (e->isEnabled() && e->focusPolicy() == Qt::NoFocus)
                faults << QStringLiteral("%1: a click on read-only field %2 leaves the typing where it was")
                              .arg(name, e->objectName());
        }
    }

    // The windows whose save goes through the shared save step.
    inline static const QSet<QString> kSaveStepWindows{
        "TfrmNastr",    "TfrmConfsum",     "TfrmKosht",     "TfrmPlan",      "TfrmKoshtZmf",  "TfrmPlanZmf",
        "TfrmDovKoshtZmf", "TfrmCommitFin", "TfrmCommitUr", "TfrmPayOrder",  "TfrmPaySubv",   "TfrmPayCash",
        "TfrmPayOther", "TfrmDistrib",     "TfrmDistribR",  "TfrmOrder",     "TfrmVPlanR",    "TfrmVPlanm"};

    // A save that a check stops says so in a line of the window, above its buttons and in sight on
    // the laptop's screen, naming the field the check filled in by the caption the window shows
    // for it and the key or button that stores it. The check is one of our own, of a field of our
    // own, that fills in the window's first field the user types in.
    void checkSaveStop(QDialog* d, const QString& name) {
        QLineEdit* target = nullptr;
        for (QLineEdit* e : d->findChildren<QLineEdit*>()) {
            if (!e->isVisibleTo(d) || !e->isEnabled() || e->isReadOnly() ||
                qobject_cast<QAbstractSpinBox*>(e->parentWidget()) || qobject_cast<QComboBox*>(e->parentWidget()))
                continue;
            target = e;
            break;
        }
        if (!target) {
            faults << name + QStringLiteral(": no field for the save's check to fill in");
            return;
        }
        const QString kept = target->text();
        const QString filled = kept == u"7" ? QStringLiteral("8") : QStringLiteral("7");
        auto* probe = new QLineEdit(d);
        probe->setAccessibleName(QStringLiteral("Пробне поле"));
        probe->show();
        FocusCheck::attach(probe, [target, filled] {
            const QSignalBlocker quiet(target);
            target->setText(filled);
            return QString();
        });
        probe->setFocus(Qt::OtherFocusReason);
        QAbstractButton* saveButton = nullptr;
        QAction* f4 = nullptr;
        for (QAction* a : d->actions())
            if (a->shortcuts().contains(QKeySequence(Qt::Key_F4)))
                f4 = a;
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->isVisibleTo(d) && !FocusCheck::isExempt(b) &&
                (!f4 || b->text().remove(u'&') == f4->text().remove(u'&'))) {
                saveButton = b;
                break;
            }
        if (f4)
            f4->trigger();
        else if (saveButton)
            saveButton->click();
        settle();
        probedSaves << name;
        const QString notice = saveNoticeText(d);
        static const QRegularExpression line(QStringLiteral(
            "^Не збережено: перевірка поля «Пробне поле» заповнила «[^»]+» — «[78]»\\. "
            "Перевірте і натисніть (F4|«OK»|«Закрити») ще раз, щоб зберегти\\.$"));
        if (!line.match(notice).hasMatch())
            faults << QStringLiteral("%1: a stopped save says \"%2\"").arg(name, notice);
        const QLabel* label = d->findChild<QLabel*>(QStringLiteral("saveNotice"));
        if (label && d->isVisible()) {
            const QRect at(label->mapTo(d, QPoint(0, 0)), label->size());
            if (!label->isVisible() || !d->rect().contains(at))
                faults << QStringLiteral("%1: the save's notice is out of sight").arg(name);
            if (saveButton && saveButton->isVisible() && at.bottom() > saveButton->mapTo(d, QPoint(0, 0)).y())
                faults << QStringLiteral("%1: the save's notice is not above its buttons").arg(name);
            const QRect frame = d->frameGeometry();
            if (frame.width() > kScreenWidth || frame.height() + kTitleBar > kWorkHeight)
                faults << QStringLiteral("%1 with the save's notice: %2x%3").arg(name).arg(frame.width()).arg(frame.height());
        }
        delete probe;
        clearSaveNotice(d);
        const QSignalBlocker quiet(target);
        target->setText(kept);
    }

    // The fields a user may type in: shown, enabled, not read-only, not the line of a spin or combo box.
    static QList<QLineEdit*> typedFields(QDialog* d) {
        QList<QLineEdit*> out;
        for (QLineEdit* e : d->findChildren<QLineEdit*>())
            if (e->isVisibleTo(d) && e->isEnabled() && !e->isReadOnly() &&
                !qobject_cast<QAbstractSpinBox*>(e->parentWidget()) && !qobject_cast<QComboBox*>(e->parentWidget()))
                out << e;
        return out;
    }

    // True when a layout of its parent places `w`.
    static bool laidOut(const QWidget* w) {
        const std::function<bool(const QLayout*)> places = [&](const QLayout* l) {
            if (!l)
                return false;
            if (l->indexOf(w) >= 0)
                return true;
            for (int i = 0; i < l->count(); ++i)
                if (places(l->itemAt(i)->layout()))
                    return true;
            return false;
        };
        return w->parentWidget() && places(w->parentWidget()->layout());
    }

    // A check that fills in every field the user types in stops the save with the longest line it
    // can show. The window makes room for it: no field, button or caption of the window is then
    // smaller than it needs to be read (a radio button cut in half), nor laid over another.
    void checkRoomForTheLongestSaveLine(QDialog* d, const QString& name) {
        const QList<QLineEdit*> fields = typedFields(d);
        if (fields.isEmpty())
            return;
        QStringList kept;
        for (QLineEdit* e : fields)
            kept << e->text();
        auto* probe = new QLineEdit(d);
        probe->setAccessibleName(QStringLiteral("Пробне поле"));
        probe->show();
        FocusCheck::attach(probe, [&fields] {
            for (QLineEdit* e : fields) {
                const QSignalBlocker quiet(e);
                e->setText(e->text() == u"7" ? QStringLiteral("8") : QStringLiteral("7"));
            }
            return QString();
        });
        probe->setFocus(Qt::OtherFocusReason);
        QAction* f4 = nullptr;
        for (QAction* a : d->actions())
            if (a->shortcuts().contains(QKeySequence(Qt::Key_F4)))
                f4 = a;
        if (f4) {
            f4->trigger();
        } else {
            for (QPushButton* b : d->findChildren<QPushButton*>())
                if (b->isVisibleTo(d) && !FocusCheck::isExempt(b)) {
                    b->click();
                    break;
                }
        }
        settle();
        if (saveNoticeText(d).isEmpty())
            faults << name + QStringLiteral(": the longest save line is not shown");
        const QRect frame = d->frameGeometry();
        if (frame.width() > kScreenWidth || frame.height() + kTitleBar > kWorkHeight)
            faults << QStringLiteral("%1 with the longest save line: %2x%3").arg(name).arg(frame.width()).arg(frame.height());
        QList<QWidget*> seen;
        for (QWidget* w : d->findChildren<QWidget*>()) {
            if (w == probe || !w->isVisibleTo(d) || w->window() != d || !laidOut(w))
                continue;
            const bool plain = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                               qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                               qobject_cast<QGroupBox*>(w) ||
                               (qobject_cast<QLabel*>(w) && !qobject_cast<QLabel*>(w)->wordWrap());
            const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
            if (plain && least.isValid() && (w->height() < least.height() || w->width() < least.width()))
                faults << QStringLiteral("%1 with the longest save line: %2 \"%3\" is squeezed to %4x%5 (it needs %6x%7)")
                              .arg(name, QString::fromLatin1(w->metaObject()->className()), w->objectName())
                              .arg(w->width())
                              .arg(w->height())
                              .arg(least.width())
                              .arg(least.height());
            for (QWidget* other : seen)
                if (other->parentWidget() == w->parentWidget() && other->geometry().intersects(w->geometry()))
                    faults << QStringLiteral("%1 with the longest save line: %2 and %3 lie over each other")
                                  .arg(name, w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName(),
                                       other->objectName().isEmpty() ? QString::fromLatin1(other->metaObject()->className()) : other->objectName());
            seen << w;
        }
        delete probe;
        clearSaveNotice(d);
        for (int i = 0; i < fields.size(); ++i) {
            const QSignalBlocker quiet(fields[i]);
            fields[i]->setText(kept[i]);
        }
    }

    // A stopped save names each field it speaks of by a caption of its own: two fields of one group
    // never go by one caption (a bank's name by the caption of the bank's code beside it).
    void checkSaveCaptions(QDialog* d, const QString& name) {
        QHash<QPair<const QWidget*, QString>, const QWidget*> taken;
        for (const auto& [w, caption] : savedFieldCaptions(d)) {
            if (caption.isEmpty())
                continue;
            const QPair<const QWidget*, QString> key{w->parentWidget(), caption};
            if (const QWidget* other = taken.value(key))
                faults << QStringLiteral("%1: the save line names %2 and %3 alike, «%4»")
                              .arg(name, other->objectName(), w->objectName(), caption);
            else
                taken.insert(key, w);
        }
    }

    // Every panel that shows a value the way a field does, and every read-only field, behaves as
    // one: a click gives it the keys, and what is typed then changes nothing in the window (the
    // field the user was in before keeps its text). A field that only shows a value is not
    // disabled, where a click would leave the keys where they were.
    void checkValuePanels(QDialog* d, const QString& name) {
        // The field the user was in: one of our own, whose leaving runs no check of the window.
        auto* typing = new QLineEdit(d);
        typing->setObjectName(QStringLiteral("typing"));
        FocusCheck::setExempt(typing);
        typing->show();
        const auto texts = [d] {
            QStringList out;
            for (QWidget* w : d->findChildren<QWidget*>()) {
                if (auto* e = qobject_cast<QLineEdit*>(w))
                    out << e->text();
                else if (auto* l = qobject_cast<QLabel*>(w))
                    out << l->text();
                else if (auto* m = qobject_cast<MemoEdit*>(w))
                    out << m->text();
            }
            return out;
        };
        for (QWidget* w : d->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(d) || w->window() != d)
                continue;
            auto* line = qobject_cast<QLineEdit*>(w);
            const bool inBox = qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget());
            if (line && !inBox && !line->isEnabled() && !line->text().trimmed().isEmpty() &&
                d->findChildren<QToolBar*>().isEmpty())
                faults << QStringLiteral("%1: field %2 shows «%3» disabled, a click on it leaves the keys where they were")
                              .arg(name, w->objectName(), line->text());
            const bool panel = ReadOnlyLook::isValuePanel(w) || (line && !inBox && line->isReadOnly());
            if (!panel || !w->isEnabled())
                continue;
            if (w == typing)
                continue;
            ++valuePanels;
            typing->setFocus(Qt::OtherFocusReason);
            settle();
            support::clickAsUser(w);
            settle();
            // (A field may show its value otherwise while it has the focus: an amount unformatted.)
            const QStringList before = texts();
            if (QApplication::focusWidget() != w) {
                faults << QStringLiteral("%1: a click on %2 leaves the keys in %3")
                              .arg(name, w->objectName(),
                                   QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("nothing"));
                continue;
            }
            QKeyEvent key(QEvent::KeyPress, Qt::Key_9, Qt::NoModifier, QStringLiteral("9"));
            QApplication::sendEvent(w, &key);
            settle();
            if (texts() != before)
                faults << QStringLiteral("%1: typing after a click on %2 changed the window").arg(name, w->objectName());
        }
        delete typing;
    }

    // Pastes a tab, a line break, DEL, a line separator, a zero-width space and an emoji into every
    // text field the user may type in. The window hears nothing of it (its handlers would look the
    // text up), and the field gets its text back. Characters that show nothing (a soft hyphen, a
    // zero-width space, a word joiner, a direction mark) inside what is pasted leave it as it would
    // be without them.
    void checkPastes(QDialog* d, const QString& name) {
        const QString pasted = QStringLiteral("1\t2\r\n3\x7F" "4\u2028\u200B" "5\U0001F600" "6");
        const QString invisible = QStringLiteral("12\u00AD" "34\u200B" "56\u2060" "78\u200E");
        const QString visible = QStringLiteral("12345678");
        QGuiApplication::clipboard()->setText(pasted);
        const auto paste = [](QWidget* w) {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
            QApplication::sendEvent(w, &down);
        };
        // What the field holds once `text` is pasted over all of it.
        const auto pastedOver = [&](QWidget* w, const std::function<void()>& selectAll, const std::function<QString()>& text,
                                    const QString& what) {
            selectAll();
            QGuiApplication::clipboard()->setText(what);
            paste(w);
            const QString out = text();
            QGuiApplication::clipboard()->setText(pasted);
            return out;
        };
        const auto usable = [d](QWidget* w) { return w->isVisibleTo(d) && w->isEnabled(); };
        for (QLineEdit* e : d->findChildren<QLineEdit*>()) {
            if (!usable(e) || e->isReadOnly() || e->echoMode() != QLineEdit::Normal ||
                qobject_cast<QAbstractSpinBox*>(e->parentWidget()) || qobject_cast<QComboBox*>(e->parentWidget()))
                continue;
            const QSignalBlocker quiet(e);
            const QString kept = e->text();
            e->selectAll();
            paste(e);
            ++pastedFields;
            if (text::hasUnprintableCp1251(e->text()))
                faults << QStringLiteral("%1: field %2 keeps a pasted character no table holds").arg(name, e->objectName());
            const auto select = [e] { e->selectAll(); };
            const auto text = [e] { return e->text(); };
            // (A field shorter than the paste cuts it before the characters are dropped.)
            if (e->maxLength() >= invisible.size() &&
                pastedOver(e, select, text, invisible) != pastedOver(e, select, text, visible))
                faults << QStringLiteral("%1: field %2 puts something for a character that shows nothing").arg(name, e->objectName());
            e->setText(kept);
        }
        for (QComboBox* c : d->findChildren<QComboBox*>()) {
            if (!usable(c) || !c->lineEdit())
                continue;
            const QSignalBlocker quiet(c), quietEdit(c->lineEdit());
            const QString kept = c->currentText();
            c->lineEdit()->selectAll();
            paste(c);
            ++pastedFields;
            if (text::hasUnprintableCp1251(c->currentText()))
                faults << QStringLiteral("%1: combo box %2 keeps a pasted character no table holds").arg(name, c->objectName());
            const auto select = [c] { c->lineEdit()->selectAll(); };
            const auto text = [c] { return c->currentText(); };
            if (c->lineEdit()->maxLength() >= invisible.size() &&
                pastedOver(c, select, text, invisible) != pastedOver(c, select, text, visible))
                faults << QStringLiteral("%1: combo box %2 puts something for a character that shows nothing").arg(name, c->objectName());
            c->setEditText(kept);
        }
        for (MemoEdit* m : d->findChildren<MemoEdit*>()) {
            if (!usable(m) || m->isReadOnly())
                continue;
            const QSignalBlocker quiet(m);
            const QString kept = m->toPlainText();
            m->selectAll();
            paste(m);
            ++pastedFields;
            // A memo that keeps lines keeps line breaks.
            const QString text = m->toPlainText();
            if (text::hasUnprintableCp1251(text, !EnterAsTab::movesFocus(m)))
                faults << QStringLiteral("%1: memo %2 keeps a pasted character no table holds").arg(name, m->objectName());
            const auto select = [m] { m->selectAll(); };
            const auto memoText = [m] { return m->text(); };
            if (pastedOver(m, select, memoText, invisible) != pastedOver(m, select, memoText, visible))
                faults << QStringLiteral("%1: memo %2 puts something for a character that shows nothing").arg(name, m->objectName());
            m->setPlainText(kept);
        }
    }

    // Every command of a tool bar is on it, none behind "»", on whichever tab the window shows.
    void checkToolBars(QDialog* d, const QString& name) {
        const auto check = [&](const QString& where) {
            for (QToolBar* bar : d->findChildren<QToolBar*>()) {
                if (!bar->isVisibleTo(d))
                    continue;
                const QStringList lost = ToolBars::unreachable(bar);
                if (!lost.isEmpty())
                    faults << QStringLiteral("%1%2: commands out of reach: %3").arg(name, where, lost.join(u'|'));
                const QStringList hidden = ToolBars::overflowCaptions(bar);
                if (!hidden.isEmpty())
                    faults << QStringLiteral("%1%2: commands behind \"»\": %3").arg(name, where, hidden.join(u'|'));
            }
        };
        check(QString());
        for (QTabWidget* tabs : d->findChildren<QTabWidget*>()) {
            if (!tabs->isVisibleTo(d))
                continue;
            const int current = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                if (i == current || !tabs->isTabEnabled(i))
                    continue;
                tabs->setCurrentIndex(i);
                settle();
                check(QStringLiteral(" (tab %1)").arg(i + 1));
            }
            tabs->setCurrentIndex(current);
            settle();
        }
    }

    void checkRadioGroups(QDialog* d, const QString& name) {
        QList<QRadioButton*> seen;
        for (QRadioButton* r : d->findChildren<QRadioButton*>()) {
            if (!r->isVisibleTo(d) || !r->isEnabled() || r->focusPolicy() == Qt::NoFocus)
                continue;
            bool grouped = false;
            for (QRadioButton* s : seen)
                grouped = grouped || sameGroup(s, r);
            if (grouped)
                continue;
            seen << r;
            ++radioGroups;
            r->setFocus(Qt::TabFocusReason);
            settle();
            if (QApplication::focusWidget() != r)
                continue;  // a group the window keeps out of the focus chain
            pressEnter(r);
            settle();
            QWidget* now = QApplication::focusWidget();
            if (!now || now == r || sameGroup(r, now))
                faults << QStringLiteral("%1: Enter stays in the radio group of \"%2\"").arg(name, r->text());
        }
    }

    int handle(QDialog* d) {
        ++depth;
        try {
            inspect(d);
            if (depth == 1) {
                for (QAction* a : d->findChildren<QAction*>()) {
                    if (!kEntryCommands.contains(a->objectName()) || !a->isEnabled())
                        continue;
                    try {
                        a->trigger();
                    } catch (const ia::ScriptError& e) {
                        // An entry window that wants more than an empty register gives: it is
                        // missed here, and the list of windows looked at below says so.
                        missed << a->objectName() + QStringLiteral(": ") + e.message();
                    }
                    settle();
                }
            }
        } catch (...) {
            --depth;
            throw;
        }
        --depth;
        return QDialog::Rejected;
    }

    void run(const std::function<void()>& command) {
        ModalHandler any = [this, &any](QDialog* d) {
            ui.onModal(any);
            return handle(d);
        };
        ui.onModal(any);
        try {
            command();
        } catch (const ia::ScriptError& e) {
            missed << e.message();
        }
        settle();
    }
    using ModalHandler = ia::ScriptedInteraction::ModalHandler;

    int depth = 0;
    int radioGroups = 0;
    int pastedFields = 0;
    QSet<QString> probedSaves;
    int readOnlyFields = 0;
    int valuePanels = 0;
    QStringList opened, faults, missed;
    QHash<QString, QString> captions;  // "<window class>/<command name>" -> caption
};

TEST_F(EveryWindowTest, EveryWindowFitsALaptopAndKeepsItsCommandsAndKeys) {
    // ctest runs this on an offscreen screen of 1366x768 (see CMakeLists.txt).
    if (QGuiApplication::primaryScreen()->size() != QSize(kScreenWidth, 768))
        GTEST_SKIP() << "not on the 1366x768 offscreen screen";
    start("0920100000-992-ТКВМБ-Бюджет міста Івано-Франківськ");
    TfrmMainForm& f = *form;
    std::vector<std::function<void()>> commands;
    for (int i : {0, 1, 2, 3, 4, 5})
        commands.push_back([&f, i] { f.kosht[i]->trigger(); });
    for (QPushButton* b : {f.btOrder, f.btDistrib, f.btFind, f.btExport, f.btImport, f.btNastr})
        commands.push_back([b] { b->click(); });
    commands.push_back([this, &f] {
        ui.answer(true);  // the spending-unit question: go on
        f.btDocum->click();
    });
    for (QAction* a : f.books)
        commands.push_back([a] { a->trigger(); });
    commands.push_back([&f] { f.service[3]->trigger(); });
    for (const auto& c : commands)
        run(c);

    // The entry windows that want a register filled beyond an empty database (an account, a
    // loaded year), built the way their registers build them.
    const std::vector<std::function<QDialog*()>> entries{
        [] { return new TfrmPayOrder; },
        [] { return new TfrmPaySubv; },
        [] { return new TfrmPayCash; },
        [] { return new TfrmPayOther; },
        [] { return new TfrmCommitUr(dm->dxMemR_ZU, 1); },
        [] { return new TfrmCommitFin(dm->dxMemR_ZF, 1); },
        [] { return new TfrmDistrib; },
        [] { return new TfrmDistribR; },
        [] { return new TfrmOrder; },
        [] { return new TfrmVPlanR(dm->dxMemPvdb_gg, 1); },
        [] { return new TfrmVPlanm(dm->dxMemPvdb_gg, 1); },
        [] { return new TfrmR_ZalDoc(1); },
        [this] { return new TfrmClear(folder); },
    };
    for (const auto& make : entries) {
        try {
            std::unique_ptr<QDialog> window(make());
            ui.onModal([](QDialog*) { return int(QDialog::Rejected); });
            inspect(window.get());
            window->hide();
        } catch (const std::exception& e) {
            missed << QString::fromUtf8(e.what());
        }
    }

    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    EXPECT_TRUE(missed.isEmpty()) << missed.join(u'\n').toStdString();
    opened.removeDuplicates();
    std::sort(opened.begin(), opened.end());
    // Every window of the command table and of its registers was looked at.
    const QStringList all{
        "TfrmAcc", "TfrmAccD", "TfrmAccKr", "TfrmBNK", "TfrmBnp", "TfrmBudg", "TfrmClear", "TfrmCommitFin",
        "TfrmCommitUr", "TfrmConfsum", "TfrmDistrib", "TfrmDistribR", "TfrmDovKoshtZmf", "TfrmExpR_Docum",
        "TfrmFndR_Docum", "TfrmFpo", "TfrmImR_Docum", "TfrmKEKVn", "TfrmKPK", "TfrmKfk", "TfrmKosht",
        "TfrmKoshtZmf", "TfrmKpkMb", "TfrmKvkmb", "TfrmNDI", "TfrmNastr", "TfrmOTRIM", "TfrmOrder",
        "TfrmPayCash", "TfrmPayOrder", "TfrmPayOther", "TfrmPaySubv", "TfrmPlan", "TfrmPlanZmf", "TfrmRSK",
        "TfrmR_Distrib", "TfrmR_Docum", "TfrmR_Kosht", "TfrmR_KoshtUz", "TfrmR_KoshtZm", "TfrmR_KoshtZmGl",
        "TfrmR_Order", "TfrmR_PlanV", "TfrmR_ZalDoc", "TfrmVPlanR", "TfrmVPlanm"};
    EXPECT_EQ(opened.join(u' ').toStdString(), all.join(u' ').toStdString());
    EXPECT_GT(radioGroups, 0);
    EXPECT_GT(pastedFields, 0);
    EXPECT_GT(readOnlyFields, 0);
    EXPECT_GT(valuePanels, 0);
    QStringList unprobed;
    for (const QString& w : kSaveStepWindows)
        if (!probedSaves.contains(w))
            unprobed << w;
    EXPECT_TRUE(unprobed.isEmpty()) << unprobed.join(' ').toStdString();

    // The captions of the registers' commands, as the program's description gives them.
    const struct {
        const char* command;
        const char* caption;
    } expected[] = {
        // The estimates register and its checks.
        {"TfrmR_Kosht/acExec", "Завантажити"},
        {"TfrmR_Kosht/tbInsert", "Додати запис "},
        {"TfrmR_Kosht/acInsertItem", "річний кошторис"},
        {"TfrmR_Kosht/acInsertItem1", "помісячний план"},
        {"TfrmR_Kosht/acDelete", "&Вилучити"},
        {"TfrmR_Kosht/tbCheck", "Перевірка кошторису"},
        {"TfrmR_Kosht/acCheckZf", "Перевірка кошторису на відповідність помісячному плану (ЗФ)"},
        {"TfrmR_Kosht/acCheckSf", "Перевірка кошторису на відповідність розпису витрат (СФ)"},
        {"TfrmR_Kosht/acCheckRv", "Перевірка кошторису на відповідність розпису асигнувань"},
        {"TfrmR_Kosht/acPrintKosht", "Річний кошторис"},
        {"TfrmR_Kosht/acPrintPlanZF", "Помісячний план ЗФ"},
        {"TfrmR_Kosht/acPrintPlanSF", "Помісячний план CФ"},
        {"TfrmR_Kosht/acPrintKoshtI2", "Річний індивід. кошторис"},
        {"TfrmR_Kosht/acPrintPlanI2_11", "Помісячний індивід. план ЗФ"},
        {"TfrmR_Kosht/acPrintPlanI2_12", "Помісячний індивід. план СФ"},
        {"TfrmR_Kosht/acHelp", "Допомога"},
        {"TfrmR_Kosht/acExit", "Вихід"},
        // The plan-of-use register.
        {"TfrmR_PlanV/acExec", "Завантажити"},
        {"TfrmR_PlanV/tbInsert", "Додати запис "},
        {"TfrmR_PlanV/acInsertItem", "річний план використання"},
        {"TfrmR_PlanV/acInsertItem1", "помісячний план використання"},
        {"TfrmR_PlanV/acUpdateItem", "Виправити"},
        {"TfrmR_PlanV/acDelete", "&Вилучити"},
        {"TfrmR_PlanV/acCheckPv", "Перевірка плану використання"},
        {"TfrmR_PlanV/acSavePvdb", "Записати дані в файл Dbf"},
        {"TfrmR_PlanV/tbPrint", "Друк плану використання бюджетних коштів"},
        {"TfrmR_PlanV/acPrintPlanVr", "Зведений план використання "},
        {"TfrmR_PlanV/acPrintPlanVm", "Зведений помісячний план використання"},
        {"TfrmR_PlanV/acPrintPlanVRI", "План використання "},
        {"TfrmR_PlanV/acPrintPlanVMI", "Помісячний план використання "},
        {"TfrmR_PlanV/acExit", "Вихід"},
        // The document register.
        {"TfrmR_Docum/acExec", "Завантажити"},
        {"TfrmR_Docum/acInsertItem", "за видатками"},
        {"TfrmR_Docum/acInsertItem2", "за рахунками інших клієнтів"},
        {"TfrmR_Docum/acInsertItem1", "за виплатою готівки"},
        {"TfrmR_Docum/acUpdate", "&Змінити"},
        {"TfrmR_Docum/acEnable", "&Відмітити"},
        {"TfrmR_Docum/acEnableAll", "Відмітити всі записи "},
        {"TfrmR_Docum/acRecallAll", "Зняти відмітку з записів "},
        {"TfrmR_Docum/acDelete", "&Вилучити"},
        {"TfrmR_Docum/acPrintPd", "Друк ПД"},
        {"TfrmR_Docum/acZal", "Залишки"},
        {"TfrmR_Docum/acHelp", "Допомога"},
        {"TfrmR_Docum/acExit", "Вихід"},
        // The distribution register.
        {"TfrmR_Distrib/acInsert", "Додати"},
        {"TfrmR_Distrib/acDelete", "Вилучити"},
        {"TfrmR_Distrib/acEnabled", "Відмітити"},
        {"TfrmR_Distrib/acEnableAll", "Відмітити всі записи "},
        {"TfrmR_Distrib/acRecallAll", "Зняти відмітку"},
        {"TfrmR_Distrib/acSaveVdd", "Записати"},
        {"TfrmR_Distrib/acPrintDistr", "Друк"},
        {"TfrmR_Distrib/acHelp", "Допомога"},
        {"TfrmR_Distrib/acExit", "Вихід"},
        // The export window.
        {"TfrmExpR_Docum/acEnable", "&Відмітити"},
        {"TfrmExpR_Docum/acEnableAll", "Відмітити всі записи "},
        {"TfrmExpR_Docum/acRecallAll", "Зняти відмітку з записів "},
    };
    QStringList wrong;
    for (const auto& e : expected) {
        const QString key = QString::fromUtf8(e.command);
        if (!captions.contains(key))
            wrong << key + QStringLiteral(": missing");
        else if (captions.value(key) != QString::fromUtf8(e.caption))
            wrong << key + QStringLiteral(": \"") + captions.value(key) + u'"';
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
}

TEST_F(EveryWindowTest, TheUpdateOfBooksStaysOnTheScreenWhenABookWidensIt) {
    if (QGuiApplication::primaryScreen()->size() != QSize(kScreenWidth, 768))
        GTEST_SKIP() << "not on the 1366x768 offscreen screen";
    start("0920100000-992-ТКВМБ-Бюджет міста Івано-Франківськ");
    // The programme book from the treasury: its many columns make the grid wider than the window.
    const QString medium = dir.filePath("media");
    QDir().mkpath(medium);
    const QString path = medium + "/Pklvid.dbf";
    schema::createTable(*schema::findTable("Pklvid"), path);
    {
        dbf::DbfFile file(path, dbf::DbfFile::ReadWrite);
        file.append({611021, 70101, "Освіта", "Надання загальної середньої освіти", ""});
    }
    TfrmNDI window;
    window.show();
    QApplication::setActiveWindow(&window);
    settle();
    const int opened = window.width();
    ui.giveFileName(path);
    window.Action1Execute();
    settle();
    ASSERT_TRUE(window.isLoaded());
    EXPECT_GT(window.width(), opened);  // wider for the book's columns
    const QRect frame = window.frameGeometry();
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(frame))
        << frame.left() << "," << frame.top() << " " << frame.width() << "x" << frame.height();
}

TEST_F(EveryWindowTest, TheRegistersWhoseToolBarComesFirstOpenWhereTheirUserStarts) {
    start("0920100000-992-ТКВМБ-Бюджет міста Івано-Франківськ");
    TfrmMainForm& f = *form;
    // The orders register offers the last order's number to load; the distribution register shows
    // its current rows (its account waits for "Новий"); the viewer of exchange files and the
    // update of books have no field, their grid takes the keys.
    const struct {
        const char* window;
        std::function<void()> open;
        const char* starts;  // the widget, or the grid that holds it
    } cases[] = {
        {"TfrmR_Order", [&f] { f.btOrder->click(); }, "cxNrgl"},
        {"TfrmR_Distrib", [&f] { f.btDistrib->click(); }, "cxGrid1"},
        {"TfrmImR_Docum", [&f] { f.btImport->click(); }, "dxDBGrid1"},
        {"TfrmNDI", [&f] { f.books[int(Book::NDI)]->trigger(); }, "dxDBGrid1"},
    };
    for (const auto& c : cases) {
        QString window, focused;
        ui.onModal([&](QDialog* d) {
            window = QString::fromLatin1(d->metaObject()->className());
            d->show();
            QApplication::setActiveWindow(d);
            settle();
            for (QWidget* w = QApplication::focusWidget(); w && w != d; w = w->parentWidget())
                if (w->objectName() == QString::fromLatin1(c.starts))
                    focused = w->objectName();
            if (focused.isEmpty() && QApplication::focusWidget())
                focused = QStringLiteral("%1 %2").arg(QString::fromLatin1(QApplication::focusWidget()->metaObject()->className()),
                                                      QApplication::focusWidget()->objectName());
            d->hide();
            return int(QDialog::Rejected);
        });
        c.open();
        EXPECT_EQ(window.toStdString(), c.window);
        EXPECT_EQ(focused.toStdString(), c.starts) << c.window;
    }
}

TEST_F(EveryWindowTest, TheDocumentRegisterOpensOnThePeriodChoice) {
    start("0920100000-992-ТКВМБ-Бюджет міста Івано-Франківськ");
    QString focused;
    ui.onModal([&focused](QDialog* d) {
        d->show();
        QApplication::setActiveWindow(d);
        settle();
        focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        d->hide();
        return int(QDialog::Rejected);
    });
    ui.answer(true);  // the spending-unit question: go on
    form->btDocum->click();
    EXPECT_EQ(focused, "cbPeriod");
}

}  // namespace
