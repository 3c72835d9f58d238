/*
 * Builds the help of the three viewer pages as HTML and opens each in a modal window. Each
 * helpText puts the page's title, file kind and file masks into commonText, then starts a second
 * list that deleteText and the page's own print item fill. The constructors hand the finished text
 * to TfrmNdiHlp, and each Show function makes its window as a local and passes it to show.
 */
#include "exchange/clImR_DocumHlp.h"

#include "platform/interaction/Interaction.h"

namespace {

// The open, help and exit buttons, alike on every page; `file` names the page's kind of file.
QString commonText(const QString& title, const QString& file, const QString& names) {
    // The three values go in with one arg call, which replaces all places in a single pass. They
    // are inserted as they stand, without escaping, so callers pass ready HTML: the masks already
    // carry the entity for the ellipsis.
    return QStringLiteral(
               "<p><b>%1</b></p>"
               "<p>Вікно показує документи файлу обміну (DBF), записаного експортом документів, зазвичай "
               "на змінному носії. Документи файлу не переносяться до бази: їх можна лише переглянути, "
               "вилучити з файлу та надрукувати.</p>"
               "<ul>"
               "<li><b>Відкрити</b> &mdash; вибирає %2 (імена %3) і показує його документи. Файл "
               "читається там, де він лежить; файли бази при цьому не змінюються. Файл іншої будови "
               "не відкривається, а на закладці лишаються документи файлу, відкритого перед тим. "
               "У меню правої кнопки миші ця команда має клавіші Ctrl+O.</li>"
               "<li><b>Допомога</b> &mdash; показує цей текст.</li>"
               "<li><b>Вихід</b> &mdash; закриває вікно.</li>"
               "</ul>")
        .arg(title, file, names);
}

// The delete, alike on every page but for what it deletes.
QString deleteText(const QString& what) {
    // Returns a bare list item, so the caller must have opened a list and must close it. The
    // sentence refers back to `what` with pronouns that fit a neuter singular noun, as the three
    // callers pass; a feminine noun would need other wording.
    return QStringLiteral(
               "<li><b>Вилучити</b> (Ctrl+Del) &mdash; після підтвердження вилучає з файлу %1, на якому "
               "стоїть курсор, і тільки його, навіть коли інший запис файлу має той самий номер. "
               "Вилучений запис лишається в таблиці з позначкою вилученого до наступного відкриття "
               "файлу; вилучений запис вдруге не вилучається. Коли файл не можна змінити (носій "
               "захищено від запису) або запис у файлі змінився після відкриття, програма про це "
               "повідомляє, і запис лишається таким, як був.</li>")
        .arg(what);
}

// The window stays the caller's: it is destroyed as the Show function ends, right after runModal
// returns.
void show(TfrmNdiHlp& window) { ia::ui().runModal(&window); }

}  // namespace

QString TfrmImR_ZUHlp::helpText() {
    return commonText(QStringLiteral("Юридичні зобов'язання"), QStringLiteral("файл юридичних зобов'язань"),
                      QStringLiteral("Fu&hellip;.dbf або f???u.dbf")) +
           QStringLiteral("<p>Кнопки закладки:</p><ul>") + deleteText(QStringLiteral("юридичне зобов'язання")) +
           QStringLiteral(
               "<li><b>Друк</b> &mdash; друкує реєстр юридичних зобов'язань файлу (додаток 1) і "
               "показує його для перегляду перед друком.</li></ul>");
}

QString TfrmImR_ZFHlp::helpText() {
    return commonText(QStringLiteral("Фінансові зобов'язання"), QStringLiteral("файл фінансових зобов'язань"),
                      QStringLiteral("Ff&hellip;.dbf або f???f.dbf")) +
           QStringLiteral("<p>Кнопки закладки:</p><ul>") + deleteText(QStringLiteral("фінансове зобов'язання")) +
           QStringLiteral(
               "<li><b>Друк</b> &mdash; друкує реєстр бюджетних фінансових зобов'язань файлу (додаток 2) і "
               "показує його для перегляду перед друком.</li></ul>");
}

QString TfrmImR_ZPHlp::helpText() {
    // Unlike the other two pages, the print item here describes a button menu with two commands.
    return commonText(QStringLiteral("Платіжні доручення"), QStringLiteral("файл платіжних доручень"),
                      QStringLiteral("Fp&hellip;.dbf або fplat.dbf")) +
           QStringLiteral("<p>Кнопки закладки:</p><ul>") + deleteText(QStringLiteral("платіжне доручення")) +
           QStringLiteral(
               "<li><b>Друк</b> &mdash; меню кнопки пропонує <b>Друк платіжних документів</b> (Ctrl+P): "
               "усі доручення файлу на бланку банку, і <b>Друк реєстра ПД</b>: реєстр доручень файлу з "
               "підсумками за КЕКВ. Натискання самої кнопки на цій закладці нічого не друкує.</li></ul>");
}

// helpText() runs before the base class exists, which is allowed because it is static and touches
// no member.
TfrmImR_ZUHlp::TfrmImR_ZUHlp(QWidget* parent)
    : TfrmNdiHlp(QStringLiteral("frmImR_ZUHlp"), helpText(), true, parent) {
    resize(600, 480);
}
TfrmImR_ZFHlp::TfrmImR_ZFHlp(QWidget* parent)
    : TfrmNdiHlp(QStringLiteral("frmImR_ZFHlp"), helpText(), true, parent) {
    resize(600, 480);
}
TfrmImR_ZPHlp::TfrmImR_ZPHlp(QWidget* parent)
    : TfrmNdiHlp(QStringLiteral("frmImR_ZPHlp"), helpText(), true, parent) {
    resize(600, 480);
}

void ShowImR_ZUHlp() {
    TfrmImR_ZUHlp frmImR_ZUHlp;
    show(frmImR_ZUHlp);
}
void ShowImR_ZFHlp() {
    TfrmImR_ZFHlp frmImR_ZFHlp;
    show(frmImR_ZFHlp);
}
void ShowImR_ZPHlp() {
    TfrmImR_ZPHlp frmImR_ZPHlp;
    show(frmImR_ZPHlp);
}
