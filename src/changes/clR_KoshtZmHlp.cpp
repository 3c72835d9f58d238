/*
 * Builds the two help windows of the registers of changes from fixed Ukrainian HTML. Each helpText
 * joins its own account of sheets, buttons and tables to the shared kEntry paragraph, the
 * constructor passes the result to TfrmNdiHlp, and the Show functions run the window modally.
 * Shortcuts, button names and table names are written out in the texts, so a change to them in the
 * register has to be repeated here by hand.
 */
#include "changes/clR_KoshtZmHlp.h"

#include "platform/interaction/Interaction.h"

namespace {

// How rows are entered: the same in both registers.
const QString kEntry = QStringLiteral(
    "<p><b>Введення даних.</b> Коди вибираються зі списків кнопкою поруч з полем, дати &mdash; з календаря; "
    "номер реєстру, номер довідки та суми вводяться з клавіатури. Кнопка <b>&laquo;Зберегти&raquo;</b> "
    "записує рядок і очищає форму для наступного, кнопка <b>&laquo;Закрити&raquo;</b> повертає до реєстру.</p>");

}  // namespace

// helpText is static, so it can be called in the initialiser of the base class, before this object
// exists.
TfrmR_KoshtZmHlp::TfrmR_KoshtZmHlp(QWidget* parent)
    : TfrmNdiHlp(QStringLiteral("frmR_KoshtZmHlp"), helpText(), true, parent) {
    setWindowTitle(QStringLiteral("Допомога"));
    resize(580, 480);
}

QString TfrmR_KoshtZmHlp::helpText() {
    return QStringLiteral(
               "<p><b>Зміни кошторису та плану за довідками Мінфіну</b></p>"
               "<p>Вікно має три аркуші: довідки про зміни річного розпису, довідки про зміни помісячного "
               "розпису та зміни кошторису і помісячного плану. Спершу виберіть вид розпису (1 &mdash; "
               "асигнування, 2 &mdash; надання кредитів, 3 &mdash; повернення кредитів) і, за потреби, номер "
               "довідки.</p>"
               "<p>Спільні кнопки: <b>Завантажити</b> &mdash; читає дані всіх трьох аркушів за вибраною "
               "довідкою; <b>Допомога</b> &mdash; це вікно; <b>Вихід</b> &mdash; закриває реєстр.</p>"
               "<p>На аркушах довідок <b>Додати</b> вносить рядок довідки, <b>Вилучити</b> вилучає "
               "поточний. Довідки зберігаються в таблицях Dvdrv_gg.dbf, Dvdrk_gg.dbf, Dvdrp_gg.dbf (річні) та "
               "Dvdmv_gg.dbf, Dvdmk_gg.dbf, Dvdmp_gg.dbf (помісячні).</p>"
               "<p>На аркуші змін: <b>Додати</b> &mdash; зміни річного кошторису (Ins) або помісячного плану "
               "(Ctrl+V); <b>Змінити</b> (Ctrl+Ins); <b>Вилучити</b> (Ctrl+Del); <b>Перевірка</b> &mdash; "
               "звірка з довідками Мінфіну; <b>Дозапис</b> та <b>Запис</b> &mdash; обмін з магнітним носієм; "
               "<b>Друк</b> (Ctrl+P) та <b>Excel</b>. Зміни зберігаються в таблицях Zminv_gg.dbf, "
               "Zmink_gg.dbf, Zminp_gg.dbf.</p>") +
           kEntry;
}

TfrmR_KoshtZmGHlp::TfrmR_KoshtZmGHlp(QWidget* parent)
    : TfrmNdiHlp(QStringLiteral("frmR_KoshtZmGHlp"), helpText(), true, parent) {
    setWindowTitle(QStringLiteral("Допомога"));
    resize(580, 440);
}

// Describes a single sheet and leaves out the choice of a certificate and the check button, which
// this register does not have; the paragraph on entering data is the same as in the other window.
QString TfrmR_KoshtZmGHlp::helpText() {
    return QStringLiteral(
               "<p><b>Зміни кошторису та плану за довідками головного розпорядника</b></p>"
               "<p>Вікно має один аркуш змін кошторису та помісячного плану. Кнопки: <b>Завантажити</b>, "
               "<b>Додати</b>, <b>Змінити</b>, <b>Вилучити</b>, <b>Дозапис</b> та <b>Запис</b> (обмін з "
               "магнітним носієм), <b>Друк</b>, <b>Excel</b>, <b>Допомога</b>, <b>Вихід</b>. Зміни "
               "зберігаються в таблицях Zmglv_gg.dbf, Zmglk_gg.dbf, Zmglp_gg.dbf.</p>") +
           kEntry;
}

// The window is a local object and is destroyed on return, so nothing may keep the pointer given
// to runModal.
void ShowR_KoshtZmHlp() {
    TfrmR_KoshtZmHlp frmR_KoshtZmHlp;
    ia::ui().runModal(&frmR_KoshtZmHlp);
}

void ShowR_KoshtZmGHlp() {
    TfrmR_KoshtZmGHlp frmR_KoshtZmGHlp;
    ia::ui().runModal(&frmR_KoshtZmGHlp);
}
