/*
 * Shows a help text in a modal window with a single close button. One constructor builds the whole
 * window from a name, HTML and a read-only flag; the other delegates to it with this window's own
 * text and then sets the size. ShowNdiHlp runs the latter and ignores the dialog's result, as
 * there is nothing to choose.
 */
#include "refbooks/clNdiHlp.h"

#include "platform/interaction/Interaction.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

// Typing into the box is allowed and harmless: the text is not kept anywhere.
TfrmNdiHlp::TfrmNdiHlp(QWidget* parent) : TfrmNdiHlp(QStringLiteral("frmNdiHlp"), helpText(), false, parent) {
    // Runs after the delegated constructor has finished; a window made directly through that one
    // has to set its own size.
    resize(520, 420);
}

TfrmNdiHlp::TfrmNdiHlp(const QString& name, const QString& html, bool readOnly, QWidget* parent) : QDialog(parent) {
    setObjectName(name);
    setWindowTitle(QStringLiteral("Допомога"));
    auto* layout = new QVBoxLayout(this);
    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(readOnly);
    // The string is parsed as HTML, so angle brackets and ampersands meant as plain text must be
    // written as entities.
    RichEdit1->setHtml(html);
    layout->addWidget(RichEdit1, 1);
    auto* buttons = new QHBoxLayout;
    // The stretch before the button takes the spare width and keeps the button at the far end of
    // the row.
    buttons->addStretch();
    bCancel = new QPushButton(QStringLiteral("Закрити"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(bCancel);
    layout->addLayout(buttons);
}

// Called while the arguments for the delegated constructor are being prepared, before any member
// is built, so it must not rely on the window's state.
QString TfrmNdiHlp::helpText() {
    return QStringLiteral(
        "<p><b>Робота з довідником</b></p>"
        "<p>Кнопки панелі інструментів:</p>"
        "<ul>"
        "<li><b>Додати</b> &mdash; додає до довідника новий рядок. Рядок, введений перед тим, "
        "спершу перевіряється і записується до довідника.</li>"
        "<li><b>Вилучити</b> &mdash; після підтвердження вилучає поточний запис з довідника. "
        "Вилучений запис позначається і зникає з довідника при наступному відкритті.</li>"
        "<li><b>Допомога</b> &mdash; показує цей текст.</li>"
        "</ul>"
        "<p>Ті самі команди є в меню, яке відкривається правою кнопкою миші на таблиці: "
        "&laquo;Додати запис&raquo; (Ins) та &laquo;Вилучити запис&raquo; (Ctrl+Del).</p>"
        "<p>Зміни, внесені в клітинки таблиці, одразу записуються до файла довідника (DBF).</p>"
        "<p>Кнопка <b>OK</b> записує новий рядок, на якому стоїть курсор, або закриває вікно, "
        "вибравши поточний запис. Кнопка <b>Закрити</b> закриває вікно.</p>");
}

void ShowNdiHlp() {
    TfrmNdiHlp frmNdiHlp;
    ia::ui().runModal(&frmNdiHlp);
}
