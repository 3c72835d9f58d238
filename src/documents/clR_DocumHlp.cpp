/*
 * Builds the Ukrainian help texts for the three tabs of the document register and shows each in a
 * modal window. Three public functions return the HTML alone, and three ShowR_ functions pass that
 * HTML with a window name to one local helper, which runs the window. The two commitment texts
 * come from a shared template, while the payment-order text is written out separately; all of them
 * include the same introduction on choosing a period, fund and account. No state is kept between
 * calls, so the text is assembled anew each time.
 */
#include "documents/clR_DocumHlp.h"

#include "platform/interaction/Interaction.h"

#include <QTextEdit>

TfrmR_DocumHlp::TfrmR_DocumHlp(const QString& name, const QString& html, QWidget* parent)
    : TfrmNdiHlp(name, html, true, parent) {
    // Runs after the base constructor, so this size replaces one set there.
    resize(600, 480);
}

namespace {

// What every tab shares: the choice and the tool bar's general buttons.
const char* const kCommon =
    "<p>Вгорі вікна задайте період (день, місяць, квартал, рік або довільний), фонд і рахунок платника, "
    "потім натисніть <b>Завантажити</b>.</p>"
    "<ul>"
    "<li><b>Завантажити</b> &mdash; показує документи рахунку за вибраний період і фонд.</li>"
    "<li><b>Допомога</b> &mdash; показує цей текст.</li>"
    "<li><b>Вихід</b> &mdash; закриває вікно.</li>"
    "</ul>";

// The title is the bold heading, while `what` completes the phrase "відкриває вікно введення %1"
// and so must be in the genitive: "Юридичні зобов'язання" goes with "юридичного зобов'язання".
// Both are inserted as raw HTML without escaping.
QString commitmentText(const QString& title, const QString& what) {
    // Each arg call binds only to the literal before it, so both literals can use %1 and the
    // common part is not scanned for placeholders.
    return QStringLiteral("<p><b>%1</b></p>").arg(title) + QString::fromUtf8(kCommon) +
           QStringLiteral(
               "<p>Кнопки закладки:</p><ul>"
               "<li><b>Додати запис до реєстру</b> (Ctrl+Ins) &mdash; відкриває вікно введення %1.</li>"
               "<li><b>Змінити</b> (Ctrl+Enter) &mdash; змінює поточний запис; новий незаписаний та вилучений "
               "записи не змінюються.</li>"
               "<li><b>Відмітити</b> (подвійне клацання) &mdash; ставить або знімає відмітку запису; "
               "<b>Відмітити всі записи</b> та <b>Зняти відмітку з записів</b> діють на всі записи.</li>"
               "<li><b>Вилучити</b> (Ctrl+Del) &mdash; вилучає відмічені записи, а без відміток &mdash; поточний.</li>"
               "<li><b>Записати документи в таблицю Excel</b> &mdash; записує всі три закладки у звіт.</li>"
               "<li><b>Залишки</b> &mdash; показує залишки зобов'язань на кінцеву дату періоду.</li>"
               "</ul>")
               .arg(what);
}

void show(const QString& name, const QString& html) {
    // The window is a local object, destroyed when runModal has returned and this function ends.
    TfrmR_DocumHlp window(name, html);
    ia::ui().runModal(&window);
}

}  // namespace

QString registerLegalHelp() {
    return commitmentText(QStringLiteral("Юридичні зобов'язання"), QStringLiteral("юридичного зобов'язання"));
}

QString registerFinancialHelp() {
    // The extra paragraph follows the template's closed list, so it stands as valid HTML on its
    // own.
    return commitmentText(QStringLiteral("Фінансові зобов'язання"), QStringLiteral("фінансового зобов'язання")) +
           QStringLiteral("<p>Після вилучення фінансового зобов'язання програма запитує, чи вилучити "
                          "завантажені платіжні доручення за ним.</p>");
}

QString registerOrdersHelp() {
    // The commitment template does not fit here: adding goes through a menu of four order kinds,
    // and printing takes the place of the Excel and remainders entries. The shortcuts are plain
    // text, so a changed key must be edited here by hand.
    return QStringLiteral("<p><b>Платіжні доручення</b></p>") + QString::fromUtf8(kCommon) +
           QStringLiteral(
               "<p>Кнопки закладки:</p><ul>"
               "<li><b>Додати</b> &mdash; меню видів доручення: за видатками (Ins), за рахунками інших клієнтів "
               "(Ctrl+V), за виплатою готівки (Ctrl+W), за міжбюджетними трансфертами (Ctrl+H). Номер нового "
               "доручення пропонується наступним за найбільшим номером рахунку.</li>"
               "<li><b>Змінити</b> (Ctrl+Enter) &mdash; змінює поточне доручення, крім вилученого.</li>"
               "<li><b>Відмітити</b>, <b>Відмітити всі записи</b>, <b>Зняти відмітку з записів</b> &mdash; "
               "відмітки для вилучення.</li>"
               "<li><b>Вилучити</b> (Ctrl+Del) &mdash; вилучає відмічені доручення або поточне.</li>"
               "<li><b>Друк ПД</b> (Ctrl+P) &mdash; друкує поточне доручення.</li>"
               "</ul>"
               "<p>Порядок введення полів доручення: номер документа, дата, одержувач (МФО банку, рахунок, "
               "код ЄДРПОУ, назва), призначення платежу, КЕКВ і сума (до чотирьох пар КЕКВ та сум), номер "
               "і дата документа зобов'язання. Клавіша Enter переводить до наступного поля; кнопка "
               "<b>Зберегти</b> (F4) перевіряє поля і записує доручення.</p>");
}

void ShowR_ZUHlp() { show(QStringLiteral("frmR_ZUHlp"), registerLegalHelp()); }
void ShowR_ZFHlp() { show(QStringLiteral("frmR_ZFHlp"), registerFinancialHelp()); }
void ShowR_ZPHlp() { show(QStringLiteral("frmR_ZPHlp"), registerOrdersHelp()); }
