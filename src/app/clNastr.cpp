#include "app/clNastr.h"

#include "data/CodeChecks.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/interaction/GaugeWindows.h"
#include "platform/interaction/Interaction.h"
#include "platform/widgets/EnterAsTab.h"
#include "platform/widgets/EntryButtons.h"
#include "platform/widgets/FocusCheck.h"
#include "platform/widgets/PlaceholderSelection.h"
#include "platform/widgets/StatusHints.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <utility>

const QString TfrmNastr::kWriteError = QStringLiteral("Помилка запису параметрів налаштування в файл QZ5svr.ini!");

namespace {

// Limits what the user types, pastes or drops into a field to `limit` characters, while a value
// the program puts in is shown whole and goes back to the file unchanged (a maximum length of the
// field itself would cut it, and closing the window would store the cut text). An edit of a value
// already longer than the limit may shorten it, never lengthen it. `dropped`, when given, hears of
// every edit of which characters were dropped.
class TypingLimit : public QValidator {
public:
    TypingLimit(QLineEdit* edit, int limit, std::function<void()> dropped = {})
        : QValidator(edit), m_edit(edit), m_limit(limit), m_dropped(std::move(dropped)) {
        connect(edit, &QLineEdit::textChanged, this, [this] { m_before = m_edit->text(); });
        edit->setValidator(this);
    }

    State validate(QString& input, int& pos) const override {
        // Putting a text in clears the field's modified mark before the text is validated: what
        // the program sets passes whole. Typing, pasting and dropping set the mark.
        if (!m_edit->isModified())
            return Acceptable;
        const qsizetype room = std::max<qsizetype>(m_limit, m_before.size());
        if (input.size() <= room)
            return Acceptable;
        // Keep what stood before and after the new text, and as much of the new text as fits.
        qsizetype head = 0;
        while (head < input.size() && head < m_before.size() && input[head] == m_before[head])
            ++head;
        qsizetype tail = 0;
        while (tail < input.size() - head && tail < m_before.size() - head &&
               input[input.size() - 1 - tail] == m_before[m_before.size() - 1 - tail])
            ++tail;
        const qsizetype fits = input.size() - head - tail - (input.size() - room);
        input = input.left(head + fits) + input.right(tail);
        pos = int(head + fits);
        if (m_dropped)
            m_dropped();
        return Acceptable;
    }

private:
    QLineEdit* m_edit;
    int m_limit;
    std::function<void()> m_dropped;
    QString m_before;  // the text before the edit being validated
};

QLineEdit* field(const char* name, int typingLimit = 0) {
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setMinimumWidth(220);
    if (typingLimit > 0)
        new TypingLimit(e, typingLimit);
    return e;
}

// "«Найменування розпорядника коштів»: не більше 38 символів (зараз 70)": why a value is refused.
QString tooLongText(const StoredSetting& setting, qsizetype length) {
    return QStringLiteral("«%1»: не більше %2 символів (зараз %3), бо довше значення не вміщується в документи.")
        .arg(setting.caption)
        .arg(setting.width)
        .arg(length);
}

QComboBox* levelList(const char* name, const QStringList& items) {
    auto* c = new QComboBox;
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setMinimumWidth(220);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    return c;
}

QString levelToStore(const QString& text, const QString& shown) {
    return text == shown ? shown : text.left(1);
}

const QString kNoRiv = QStringLiteral("Відсутній рівень розподілу !");
const QString kNoSrk = QStringLiteral("Відсутній рівень розпорядника коштів!");
const QString kBadEdrpou = QStringLiteral("Помилка в ідентифікаційному коді розпорядника");
const QString kBadEdrpouK = QStringLiteral("Помилка в ідентифікаційному коді варнейства");
const QString kNoMfo = QStringLiteral("Відсутній код МФО!");
const QString kBadMfo = QStringLiteral("Невірний код МФО!");
const QString kNoObl = QStringLiteral("Відсутній код УЗЛ");

// The checks of the fields, on the text as the field's check takes it: the refusal, or an empty text.
QString emptyRefusal(const QString& text, const QString& message) {
    return text.trimmed().isEmpty() ? message : QString();
}
QString edrpouRefusal(const QString& trimmed, const QString& message) {
    return IsEdrpouValid(trimmed) ? QString() : message;
}

// A check that fails when the trimmed text is empty.
FocusCheck::Validator notEmpty(QComboBox* box, const QString& message) {
    return [box, message] { return emptyRefusal(box->currentText(), message); };
}

// The EDRPOU check: the text is trimmed in the field first.
FocusCheck::Validator edrpouCheck(QLineEdit* edit, const QString& message) {
    return [edit, message] {
        edit->setText(edit->text().trimmed());
        return edrpouRefusal(edit->text(), message);
    };
}

// "«Код УТОРВ»: Відсутній код УЗЛ": a value the closing did not take, and why.
QString notTakenText(const QString& caption, const QString& refusal) {
    return QStringLiteral("«%1»: %2").arg(caption, refusal);
}

}  // namespace

TfrmNastr::TfrmNastr(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmNastr"));
    setWindowTitle(QStringLiteral("Налаштування програми"));

    // The fields whose values the documents store are limited below to their columns.
    NameR = field("NameR");
    Edrpou = field("Edrpou");
    pker = field("pker");
    ker = field("ker");
    pbuh = field("pbuh");
    buh = field("buh");
    cxRiv = levelList("cxRiv", {QStringLiteral("1 - респ"), QStringLiteral("2 - обл"), QStringLiteral("3 - рай")});
    cxSrk = levelList("cxSrk", {QStringLiteral("1 - гол. розп."), QStringLiteral("2 - розп. 2 ст."),
                                QStringLiteral("3 - розп. 3 ст."), QStringLiteral("9 - одержувач")});
    vik = field("vik");
    pkeru = field("pkeru");
    keru = field("keru");
    cxObl = field("cxObl");
    cxObl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    NameK = field("NameK");
    EdrpouK = field("EdrpouK");
    MFOA = field("MFOA", 10);
    MFOA->installEventFilter(this);
    NameA = field("NameA");

    auto* unit = new QGroupBox(QStringLiteral("Розпорядник коштів"));
    auto* unitForm = new QFormLayout(unit);
    unitForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    unitForm->addRow(QStringLiteral("Найменування "), NameR);
    unitForm->addRow(QStringLiteral("Код за ЕДРПОУ"), Edrpou);
    unitForm->addRow(QStringLiteral("Посада керівника відомства"), pker);
    unitForm->addRow(QStringLiteral("Прізвище,ініціали"), ker);
    unitForm->addRow(QStringLiteral("Посада гол. бухгалтера"), pbuh);
    unitForm->addRow(QStringLiteral("Прізвище,ініціали"), buh);
    unitForm->addRow(QStringLiteral("Рівень мережі"), cxRiv);
    unitForm->addRow(QStringLiteral("Рівень розп. коштів"), cxSrk);
    unitForm->addRow(QStringLiteral("Виконавець (прізв.,ініціали)"), vik);
    unitForm->addRow(QStringLiteral("Посада керівника установи"), pkeru);
    unitForm->addRow(QStringLiteral("Прізвище,ініціали"), keru);
    // Three names go by one caption on the screen: a stopped save names each by whose it is.
    ker->setAccessibleName(QStringLiteral("Прізвище, ініціали керівника відомства"));
    buh->setAccessibleName(QStringLiteral("Прізвище, ініціали головного бухгалтера"));
    keru->setAccessibleName(QStringLiteral("Прізвище, ініціали керівника установи"));

    auto* body = new QGroupBox(QStringLiteral("Орган Варнейства"));
    auto* bodyForm = new QFormLayout(body);
    bodyForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    bodyForm->addRow(QStringLiteral("Код УТОРВ"), cxObl);
    bodyForm->addRow(QStringLiteral("Найменування "), NameK);
    bodyForm->addRow(QStringLiteral("Код за ЕДРПОУ"), EdrpouK);
    bodyForm->addRow(QStringLiteral("МФО"), MFOA);
    bodyForm->addRow(QStringLiteral("Найменування банку"), NameA);

    btOk = new QPushButton(QStringLiteral("OK"));
    btOk->setObjectName(QStringLiteral("btOk"));
    btClose = new QPushButton(QStringLiteral("Закрити"));
    btClose->setObjectName(QStringLiteral("btClose"));
    btOk->setAutoDefault(false);
    btClose->setAutoDefault(false);
    // Both buttons close the window and save it. A click keeps the focus in the field it was made
    // from, so that the save checks that field first, as leaving it would: a refused value keeps
    // the window open on the field, and a value the check fills in elsewhere (the bank's name)
    // is shown before it is saved. Escape closes all the same, and saves only what passed.
    for (QPushButton* b : {btOk, btClose})
        b->setFocusPolicy(Qt::TabFocus);
    connect(btOk, &QPushButton::clicked, this, [this] {
        if (entrySaveChecks(this))
            accept();
    });
    connect(btClose, &QPushButton::clicked, this, [this] {
        if (entrySaveChecks(this))
            reject();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOk);
    buttons->addWidget(btClose);

    sb = new QStatusBar;
    sb->setObjectName(QStringLiteral("sb"));
    sb->setSizeGripEnabled(false);

    auto* sections = new QHBoxLayout;
    sections->addWidget(unit);
    sections->addWidget(body, 0, Qt::AlignTop);
    auto* main = new QVBoxLayout(this);
    main->addLayout(sections);
    main->addLayout(buttons);
    main->addWidget(sb);

    StatusHints::attach(this, sb);
    EnterAsTab::install(this);
    PlaceholderSelection::install(this, kUndefined);
    // A value the documents store may be no longer than the narrowest column it goes into (the
    // payer's name NAMER, the signatories FN, PON, FB, POB, ...): a longer one would make every save
    // that stores it fail. Typing stops at that length and says so.
    for (const StoredField& f : storedFields()) {
        const StoredSetting& setting = *storedSetting(f.value);
        new TypingLimit(f.edit, setting.width,
                        [this, setting] { sb->showMessage(QStringLiteral("«%1»: не більше %2 символів.").arg(setting.caption).arg(setting.width)); });
    }
    attachChecks();
}

QVector<TfrmNastr::StoredField> TfrmNastr::storedFields() const {
    return {{NameR, &Settings::NameR}, {Edrpou, &Settings::EDRPOU}, {pker, &Settings::PKer},
            {ker, &Settings::Ker},     {pbuh, &Settings::PBuh},     {buh, &Settings::Buh},
            {NameK, &Settings::NameK}, {EdrpouK, &Settings::EdrpouK}, {NameA, &Settings::NameA}};
}

void TfrmNastr::reportLongValues() {
    QStringList lines;
    QLineEdit* first = nullptr;
    for (const StoredField& f : storedFields()) {
        const StoredSetting& setting = *storedSetting(f.value);
        const qsizetype length = storedLength(f.edit->text());
        if (length <= setting.width)
            continue;
        lines << tooLongText(setting, length);
        if (!first)
            first = f.edit;
    }
    if (lines.isEmpty())
        return;
    ErrorMessage(QStringLiteral("Значення з файлу налаштувань довші, ніж вміщується в документи:\r") +
                 lines.join(QStringLiteral("\r")) +
                 QStringLiteral("\rДокументи з ними не буде збережено: скоротіть їх."));
    first->setFocus();
}

void TfrmNastr::attachChecks() {
    // First of all a field's checks: a value longer than its columns is refused.
    for (const StoredField& f : storedFields()) {
        const StoredSetting& setting = *storedSetting(f.value);
        QLineEdit* edit = f.edit;
        FocusCheck::attach(edit, FocusCheck::Validator([edit, setting] {
            const qsizetype length = storedLength(edit->text());
            return length > setting.width ? tooLongText(setting, length) : QString();
        }));
    }
    FocusCheck::attach(cxRiv, notEmpty(cxRiv, kNoRiv));
    FocusCheck::attach(cxSrk, notEmpty(cxSrk, kNoSrk));
    FocusCheck::attach(Edrpou, edrpouCheck(Edrpou, kBadEdrpou));
    FocusCheck::attach(EdrpouK, edrpouCheck(EdrpouK, kBadEdrpouK));
    FocusCheck::attach(MFOA, FocusCheck::Validator([this]() -> QString {
        MFOA->setText(MFOA->text().trimmed());
        const QString mfo = MFOA->text();
        std::optional<QString> name;
        const QString refusal = mfoRefusal(mfo, &name);
        if (!refusal.isEmpty())
            return refusal;
        NameA->setText(*name);
        m_nameMfo = mfo;
        return QString();
    }));
    FocusCheck::attach(cxObl, FocusCheck::Handler([this](FocusCheck&) {
        cxObl->setText(cxObl->text().trimmed());
        if (cxObl->text().isEmpty())
            throw std::runtime_error(kNoObl.toStdString());
    }));
}

QString TfrmNastr::mfoRefusal(const QString& mfo, std::optional<QString>* name) {
    if (mfo.isEmpty())
        return kNoMfo;
    std::optional<QString> found = bankName(mfo);
    if (!found)
        return kBadMfo;
    if (name)
        *name = std::move(found);
    return QString();
}

std::optional<QString> TfrmNastr::bankName(const QString& mfo) {
    if (!dm)
        return std::nullopt;
    MemTable& banks = dm->dxMemR_ZPB;
    int row = -1;
    try {
        row = banks.findRow(QStringLiteral("Mfo"), {mfo});
    } catch (const MemTableError&) {
        row = -1;  // not a code the bank book can hold
    }
    if (row < 0)
        return std::nullopt;
    banks.setCurrentRow(row);
    return FixUkrLetters(VarNvl(banks.value(row, QStringLiteral("Naz")), QString()).toString());
}

bool TfrmNastr::eventFilter(QObject* watched, QEvent* event) {
    if (watched == MFOA && event->type() == QEvent::KeyPress) {
        // Of the keys that type something only digits are taken; Backspace and letters are
        // dropped. Keys that move (Tab, Shift+Tab, arrows, Home, End), Delete, Escape and Enter,
        // which moves on, go their usual way.
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Delete:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return false;
        case Qt::Key_Backspace:
            return true;
        default:
            break;
        }
        const QString text = key->text();
        if (text.isEmpty())
            return false;
        return !(text.size() == 1 && text[0] >= u'0' && text[0] <= u'9');
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmNastr::FormActivate() {
    const Settings& s = settings();
    NameR->setText(s.NameR);
    Edrpou->setText(s.EDRPOU);
    pker->setText(s.PKer);
    ker->setText(s.Ker);
    pbuh->setText(s.PBuh);
    buh->setText(s.Buh);
    cxRiv->setEditText(s.cxRiv);
    cxSrk->setEditText(s.cxSrk);
    vik->setText(s.Vik);
    pkeru->setText(s.PKeru);
    keru->setText(s.Keru);
    cxObl->setText(s.cxObl);
    NameK->setText(s.NameK);
    EdrpouK->setText(s.EdrpouK);
    MFOA->setText(s.MFOA);
    NameA->setText(s.NameA);
    m_nameMfo = s.MFOA.trimmed();
    m_shownRiv = cxRiv->currentText();
    m_shownSrk = cxSrk->currentText();
}

void TfrmNastr::closeEvent(QCloseEvent* event) {
    // The window's close box closes as the buttons do: after the check of the field being left.
    if (!entrySaveChecks(this)) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmNastr::FormClose() {
    Settings& s = settings();
    const Settings before = s;
    // A value the window closed with before its field's check could pass it (Escape pressed in
    // the field, the check refused) is not taken when that check refuses it: its setting keeps
    // the value it had. A value the window showed and the user left alone goes back as it came.
    QStringList refused;
    const auto take = [&](QString Settings::*value, const QString& text, const QString& caption,
                          const QString& refusal) {
        if (text == before.*value || refusal.isEmpty())
            s.*value = text;
        else
            refused << notTakenText(caption, refusal);
    };
    s.NameR = NameR->text();
    take(&Settings::EDRPOU, Edrpou->text().trimmed(), storedSetting(&Settings::EDRPOU)->caption,
         edrpouRefusal(Edrpou->text().trimmed(), kBadEdrpou));
    // The code is taken with the name of its bank as the window shows it, and only when the
    // window shows that bank's name: a code whose check never ran (or refused it) leaves both.
    const QString mfo = MFOA->text().trimmed();
    if (mfo == m_nameMfo) {
        s.MFOA = mfo;
        s.NameA = NameA->text();
    } else {
        const QString refusal = mfoRefusal(mfo, nullptr);
        refused << QStringLiteral("«МФО» і «Найменування банку»: %1")
                       .arg(refusal.isEmpty() ? QStringLiteral("назву банку з кодом %1 не було показано.").arg(mfo)
                                              : refusal);
    }
    take(&Settings::EdrpouK, EdrpouK->text().trimmed(), storedSetting(&Settings::EdrpouK)->caption,
         edrpouRefusal(EdrpouK->text().trimmed(), kBadEdrpouK));
    s.NameK = NameK->text();
    s.Ker = ker->text();
    s.PKer = pker->text();
    s.Buh = buh->text();
    s.PBuh = pbuh->text();
    s.Vik = vik->text();
    // A chosen level is stored by its digit; a stored value the user left alone goes back as it
    // came, so opening and closing the window changes nothing in the file.
    take(&Settings::cxSrk, levelToStore(cxSrk->currentText(), m_shownSrk), QStringLiteral("Рівень розп. коштів"),
         emptyRefusal(cxSrk->currentText(), kNoSrk));
    take(&Settings::cxRiv, levelToStore(cxRiv->currentText(), m_shownRiv), QStringLiteral("Рівень мережі"),
         emptyRefusal(cxRiv->currentText(), kNoRiv));
    take(&Settings::cxObl, cxObl->text().trimmed(), QStringLiteral("Код УТОРВ"),
         emptyRefusal(cxObl->text(), kNoObl));
    s.Keru = keru->text();
    s.PKeru = pkeru->text();
    // A value changed here to one longer than its columns is not taken: the setting keeps the
    // value it had. One that came so from the file goes back as it came, and was reported when
    // the window opened.
    for (const StoredField& f : storedFields()) {
        const StoredSetting& setting = *storedSetting(f.value);
        const qsizetype length = storedLength(s.*f.value);
        if (length > setting.width && s.*f.value != before.*f.value) {
            refused << tooLongText(setting, length);
            s.*f.value = before.*f.value;
        }
    }
    if (!refused.isEmpty())
        ErrorMessage(QStringLiteral("Не збережено, залишились попередні значення:\r") + refused.join(QStringLiteral("\r")));
    // The file and why it was not written (a full disk) follow the window's own words.
    QString why;
    if (!WriteNastrSettings(&why))
        ErrorMessage(why.isEmpty() ? kWriteError : kWriteError + QStringLiteral("\r\n") + why);
}

void ShowSettings(QWidget* parent) {
    TfrmNastr window(parent);
    window.FormActivate();
    window.reportLongValues();
    window.adjustSize();
    ia::centreOnScreen(&window);
    ia::ui().runModal(&window);
    // However the window was closed, what it holds is saved.
    window.FormClose();
}
