/*
 * Builds the help window of the refined estimate by handing a fixed Ukrainian HTML text to the
 * shared help form, and offers one function that runs the window modally.
 */
#include "estimates/clR_KoshtUzHlp.h"

#include "platform/interaction/Interaction.h"

// helpText() is called while the base class is still being constructed, which works because it is
// static and reads no member of this object.
TfrmR_KoshtUzHlp::TfrmR_KoshtUzHlp(QWidget* parent)
    : TfrmNdiHlp(QStringLiteral("frmR_KoshtUzHlp"), helpText(), true, parent) {
    // The window has no caption of its own: its title is its name, as it always was.
    setWindowTitle(QStringLiteral("frmR_KoshtUzHlp"));
    resize(560, 420);
}

QString TfrmR_KoshtUzHlp::helpText() {
    return QStringLiteral(
        "<p>Вікно містить аркуш <b>&laquo;Уточнений кошторис (з урахуванням змін)&raquo;</b>.</p>"
        "<p>Спершу виберіть вид розпису: 1 &mdash; асигнування, 2 &mdash; надання кредитів, "
        "3 &mdash; повернення кредитів.</p>"
        "<p>Кнопки панелі інструментів:</p>"
        "<ul>"
        "<li><b>Завантажити</b> &mdash; завантаження раніше сформованого уточненого кошторису "
        "вибраного виду.</li>"
        "<li><b>Формування уточненого кошторису</b> &mdash; формування уточненого кошторису зі "
        "зведеного річного кошторису та змін до річного кошторису і помісячного плану за довідками "
        "Міністерства фінансів та головного розпорядника коштів у таблиці Uzvdb_gg.dbf, "
        "Uzkdb_gg.dbf, Uzpdb_gg.dbf.</li>"
        "<li><b>Друк уточненого кошторису та помісячного плану</b> &mdash; друк уточненого річного "
        "кошторису (Ctrl+P) та помісячного плану загального і спеціального фонду.</li>"
        "<li><b>Excel</b> &mdash; збереження у форматі Excel.</li>"
        "<li><b>Допомога</b> &mdash; це вікно.</li>"
        "<li><b>Вихід</b> &mdash; закриває вікно.</li>"
        "</ul>");
}

void ShowR_KoshtUzHlp() {
    // The window lives on the stack, so its address is good only until this function returns;
    // runModal() has to be done with it by then.
    TfrmR_KoshtUzHlp frmR_KoshtUzHlp;
    ia::ui().runModal(&frmR_KoshtUzHlp);
}
