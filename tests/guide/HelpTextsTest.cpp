// The help texts, held against their windows: what the help names in bold is a command of its
// window, the payment order's fields are listed in the order the window takes them, and what the
// guide quotes is the program's own text.
#include "ProgramFixture.h"

#include "changes/clR_KoshtZmHlp.h"
#include "documents/clR_DocumHlp.h"
#include "documents/orders/clPayOrder.h"
#include "estimates/clR_KoshtHlp.h"
#include "exchange/clExpR_ZPHlp.h"
#include "exchange/clFndR_DocumHlp.h"
#include "exchange/clImR_DocumHlp.h"
#include "platform/widgets/EntryButtons.h"
#include "refbooks/clNdiHlp.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QFile>
#include <QAction>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QToolBar>

#include <algorithm>

namespace {

using HelpTextsTest = ProgramTest;

// An apostrophe as the help or a window may write it.
QString sameApostrophes(QString text) {
    return text.replace(u'"', u'\'').replace(QChar(0x2019), u'\'');
}

// The commands a help text names in bold. A heading (a paragraph bold alone, or a bold run-in
// heading ending in ".") is no command, and a name with "..." stands for several that differ there.
QStringList namedCommands(QString html) {
    html.remove(QRegularExpression(QStringLiteral("<p><b>[^<]*</b></p>")));
    QStringList out;
    const QRegularExpression bold(QStringLiteral("<b>([^<]*)</b>"));
    for (auto it = bold.globalMatch(html); it.hasNext();) {
        QString name = it.next().captured(1);
        name.replace(QStringLiteral("&laquo;"), QString()).replace(QStringLiteral("&raquo;"), QString());
        name = sameApostrophes(name).trimmed();
        if (!name.endsWith(u'.') && !name.contains(QStringLiteral("...")))
            out << name;
    }
    return out;
}

// Every caption and hint a user reads on the window: its commands, tabs and field labels, without
// the "&" of a shortcut or a label's colon.
QSet<QString> commandTexts(const QWidget* window) {
    QSet<QString> out;
    const auto add = [&out](QString text) {
        text.remove(u'&');
        text = sameApostrophes(text).trimmed();
        if (text.endsWith(u':'))
            text.chop(1);
        if (!text.isEmpty())
            out << text;
    };
    for (const QLabel* l : window->findChildren<QLabel*>())
        add(l->text());
    for (const QAction* a : window->findChildren<QAction*>()) {
        add(a->text());
        add(a->toolTip());
    }
    for (const QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        add(b->text());
        add(b->toolTip());
    }
    for (const QTabWidget* t : window->findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i)
            add(t->tabText(i));
    return out;
}


TEST_F(HelpTextsTest, EveryNameInBoldIsACommandOfItsWindow) {
    startProgram();
    TfrmMainForm& f = *form;
    // The windows as the main window opens them on the empty database; an entry window is built
    // as its register builds it.
    QHash<QString, QSet<QString>> texts;
    for (const char* name : {"frmR_Docum", "frmExpR_Docum", "frmFndR_Docum", "frmImR_Docum", "frmR_Kosht",
                             "TfrmR_KoshtZm", "TfrmR_KoshtZmGl", "frmRSK"})
        ui.onModal(QString::fromLatin1(name), [&texts, name](QDialog* d) {
            texts[QString::fromLatin1(name)] = commandTexts(d);
            return int(QDialog::Rejected);
        });
    ui.answer(true);  // the spending-unit question of an empty budget book
    f.btDocum->click();
    for (QPushButton* b : {f.btExport, f.btFind, f.btImport})
        b->click();
    for (int i : {0, 1, 2})
        f.kosht[i]->trigger();
    f.books[int(Book::RSK)]->trigger();
    {
        TfrmPayOrder order;
        texts["TfrmPayOrder"] = commandTexts(&order);
        // The buttons every entry window has.
        QDialog entry;
        const EntryButtons buttons = makeEntryButtons(&entry, QStringLiteral("&Зберегти"));
        auto* placed = new QWidget(&entry);
        placed->setLayout(buttons.row);
        texts["entry"] = commandTexts(&entry);
    }
    const struct {
        const char* help;
        QString html;
        QStringList windows;
    } cases[] = {
        {"юридичні зобов'язання", registerLegalHelp(), {"frmR_Docum"}},
        {"фінансові зобов'язання", registerFinancialHelp(), {"frmR_Docum"}},
        {"платіжні доручення", registerOrdersHelp(), {"frmR_Docum", "TfrmPayOrder"}},
        {"експорт", TfrmExpR_ZPHlp::helpText(), {"frmExpR_Docum"}},
        {"пошук", TfrmFndHlp::helpText(), {"frmFndR_Docum"}},
        {"документи на МД: юридичні", TfrmImR_ZUHlp::helpText(), {"frmImR_Docum"}},
        {"документи на МД: фінансові", TfrmImR_ZFHlp::helpText(), {"frmImR_Docum"}},
        {"документи на МД: доручення", TfrmImR_ZPHlp::helpText(), {"frmImR_Docum"}},
        {"кошториси", TfrmR_KoshtHlp::helpText(), {"frmR_Kosht"}},
        {"зміни за довідками Мінфіну", TfrmR_KoshtZmHlp::helpText(), {"TfrmR_KoshtZm", "entry"}},
        {"зміни за довідками головного розпорядника", TfrmR_KoshtZmGHlp::helpText(), {"TfrmR_KoshtZmGl", "entry"}},
        {"довідники", TfrmNdiHlp::helpText(), {"frmRSK"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.help);
        QSet<QString> known;
        for (const QString& w : c.windows) {
            ASSERT_TRUE(texts.contains(w)) << w.toStdString();
            known += texts[w];
        }
        QStringList unknown;
        for (const QString& name : namedCommands(c.html))
            if (!known.contains(name))
                unknown << name;
        EXPECT_EQ(unknown.join(" | ").toStdString(), "");
    }
}

// The commands a user presses on a window: its buttons (a tool button by its text, its hint without
// the key in brackets, and the name a screen reader gives it) and the commands of its tool bars;
// a command only the grid's popup menu has is none of them.
QSet<QString> buttonNames(const QWidget* window) {
    QSet<QString> out;
    const auto add = [&out](QString text) {
        text.remove(u'&');
        if (const qsizetype key = text.lastIndexOf(QStringLiteral(" (")); key > 0 && text.endsWith(u')'))
            text.truncate(key);
        text = text.trimmed();
        if (!text.isEmpty())
            out << text;
    };
    for (const QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        add(b->text());
        add(b->toolTip());
        add(b->accessibleName());
    }
    for (const QToolBar* bar : window->findChildren<QToolBar*>())
        for (const QAction* a : bar->actions())
            add(a->text());
    return out;
}

// Every command the guide quotes beside a book of "Довідники" is a button of that book's window: a
// name another book's button or menu has ("Додати запис" where the window's button is "Додати")
// would send the user looking for a button the window does not show.
TEST_F(HelpTextsTest, EveryCommandTheGuideQuotesForABookIsAButtonOfItsWindow) {
    startProgram();
    TfrmMainForm& f = *form;
    ui.clearShown();
    // Each book of the menu as it opens from there, by the menu's name.
    QHash<QString, QSet<QString>> buttons;
    QSet<QString> commands;  // every command of every book window, its popup menu's too
    for (QAction* book : f.books) {
        ui.onModal([&](QDialog* d) {
            buttons[book->text()] = buttonNames(d);
            commands += buttonNames(d);
            for (const QAction* a : d->findChildren<QAction*>()) {
                QString text = a->text();
                commands << text.remove(u'&').trimmed();
            }
            return int(QDialog::Rejected);
        });
        book->trigger();
        ui.clearShown();
    }
    QFile file(QStringLiteral(MIR_SOURCE_DIR "/resources/help/help.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString html = QString::fromUtf8(file.readAll());
    html.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    // A book's passage runs from its menu path to the next book's or the end of its list item.
    const QRegularExpression path(QStringLiteral("«Довідники → ([^»]+)»"));
    const QRegularExpression quoted(QStringLiteral("«([^«»]+)»"));
    QStringList wrong;
    int checked = 0;
    for (auto it = path.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString book = m.captured(1);
        ASSERT_TRUE(buttons.contains(book)) << book.toStdString();
        qsizetype end = html.size();
        for (const QString& stop : {QStringLiteral("«Довідники →"), QStringLiteral("<li>"), QStringLiteral("</li>"),
                                    QStringLiteral("<h2>"), QStringLiteral("<p>")}) {
            const qsizetype e = html.indexOf(stop, m.capturedEnd());
            if (e >= 0)
                end = std::min(end, e);
        }
        const QString passage = html.mid(m.capturedEnd(), end - m.capturedEnd());
        for (auto q = quoted.globalMatch(passage); q.hasNext();) {
            const QString name = q.next().captured(1);
            if (!commands.contains(name))
                continue;  // a field, a caption or a message
            ++checked;
            if (!buttons[book].contains(name))
                wrong << book + QStringLiteral(": ") + name;
        }
    }
    EXPECT_GT(checked, 0);
    EXPECT_EQ(wrong.join(QStringLiteral(" | ")).toStdString(), "");
}

// The help lists the order's fields in the order Enter and Tab take them in the window.
TEST_F(HelpTextsTest, TheOrderHelpListsTheFieldsInTheWindowsOrder) {
    startProgram();
    TfrmPayOrder w;
    QStringList stops;
    for (QWidget* x = w.nextInFocusChain(); x != &w; x = x->nextInFocusChain())
        if ((x->focusPolicy() & Qt::TabFocus) && x->isVisibleTo(&w) && x->isEnabled() && !x->focusProxy())
            stops << x->objectName();
    const QString help = registerOrdersHelp();
    const qsizetype from = help.indexOf(QStringLiteral("Порядок введення полів"));
    ASSERT_GE(from, 0);
    // Each field as the help words it.
    const struct {
        const char* words;
        const char* field;
    } fields[] = {{"номер документа", "cxBaseNum"}, {"дата", "BaseDate"},       {"МФО банку", "bMFO"},
                  {"рахунок", "bAccount"},          {"код ЄДРПОУ", "bCode"},    {"назва", "bName"},
                  {"призначення платежу", "Notes"}, {"КЕКВ і сума", "KEKV1"},  {"документа зобов'язання", "nDoc"}};
    QStringList byHelp, byWindow;
    QList<QPair<qsizetype, QString>> placed;
    for (const auto& f : fields) {
        const qsizetype at = help.indexOf(QString::fromUtf8(f.words), from);
        ASSERT_GE(at, 0) << f.words;
        ASSERT_TRUE(stops.contains(QString::fromLatin1(f.field))) << f.field;
        placed.append({at, QString::fromLatin1(f.field)});
    }
    std::sort(placed.begin(), placed.end());
    for (const auto& p : placed)
        byHelp << p.second;
    for (const QString& s : stops)
        if (std::any_of(std::begin(fields), std::end(fields), [&](const auto& f) { return s == QLatin1String(f.field); }))
            byWindow << s;
    EXPECT_EQ(byHelp.join(' ').toStdString(), byWindow.join(' ').toStdString());
}


// The texts of every string literal of the program's sources, adjacent literals joined, escapes
// read and the "&" of a shortcut dropped, each on a line of its own.
QString programTexts() {
    QString out;
    QDirIterator files(QStringLiteral(MIR_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile f(files.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString src = QString::fromUtf8(f.readAll());
        QString literal;
        bool open = false;  // a literal was read and may go on after blanks
        for (qsizetype i = 0; i < src.size(); ++i) {
            const QChar c = src[i];
            if (c == u'/' && i + 1 < src.size() && src[i + 1] == u'/') {
                i = src.indexOf(u'\n', i);
                if (i < 0)
                    break;
                continue;
            }
            if (c == u'/' && i + 1 < src.size() && src[i + 1] == u'*') {
                i = src.indexOf(QStringLiteral("*/"), i + 2);
                if (i < 0)
                    break;
                ++i;
                continue;
            }
            if (c == u'\'') {  // a character literal
                i += src[i + 1] == u'\\' ? 3 : 2;
                continue;
            }
            if (c == u'R' && i + 1 < src.size() && src[i + 1] == u'"') {  // a raw literal: none quoted
                i = src.indexOf(QStringLiteral(")\""), i);
                if (i < 0)
                    break;
                ++i;
                continue;
            }
            if (c == u'"') {
                for (++i; i < src.size() && src[i] != u'"'; ++i) {
                    if (src[i] == u'\\' && i + 1 < src.size()) {
                        const QChar e = src[++i];
                        literal += e == u'n' || e == u'r' || e == u't' ? QChar(u' ') : e;
                    } else if (src[i] != u'&') {
                        literal += src[i];
                    }
                }
                open = true;
                continue;
            }
            if (open && !c.isSpace()) {
                out += literal + u'\n';
                literal.clear();
                open = false;
            }
        }
        if (open)
            out += literal + u'\n';
    }
    return out;
}

// Every text the guide quotes in «…» is one the program shows: a caption, a command, a field or a
// message, byte for byte. A menu path ("Довідники → Банки") is each of its steps; an ellipsis stands
// for what the program fills in (a file's name, a code).
TEST(HelpGuideTest, EveryQuotedTextIsTheProgramsOwn) {
    QFile file(QStringLiteral(MIR_SOURCE_DIR "/resources/help/help.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString html = QString::fromUtf8(file.readAll());
    html.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    const QString program = programTexts();
    ASSERT_TRUE(program.contains(QStringLiteral("Облік фінансових документів")));
    // What the guide quotes that the program does not show as a text of its own: its own sections,
    // a name the user makes up, and the toolkit's own button of a tool bar too narrow for its
    // commands.
    QStringList notShown = {QStringLiteral("<назва таблиці>.damaged"), QStringLiteral("»")};
    const QRegularExpression section(QStringLiteral("<h2>([^<]*)</h2>"));
    for (auto it = section.globalMatch(html); it.hasNext();)
        notShown << it.next().captured(1);
    QStringList unknown;
    const QRegularExpression quoted(QStringLiteral("«((?:[^«»]|«[^«»]*»)*)»"));
    for (auto it = quoted.globalMatch(html); it.hasNext();) {
        QString text = it.next().captured(1);
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&")).replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        if (text.isEmpty() || notShown.contains(text))
            continue;
        for (const QString& step : text.split(QStringLiteral(" → ")))
            for (const QString& part : step.split(u'…'))
                if (!part.trimmed().isEmpty() && !program.contains(part.trimmed()))
                    unknown << part.trimmed();
    }
    unknown.removeDuplicates();
    EXPECT_EQ(unknown.join(QStringLiteral(" | ")).toStdString(), "");
}

// The plain text of the guide's item headed `heading` (its bold run-in title), up to the next
// item's title or the end of its list; empty when the guide has no such item.
QString guideItem(const QString& html, const QString& heading) {
    const qsizetype at = html.indexOf(QStringLiteral("<b>") + heading + QStringLiteral("</b>"));
    if (at < 0)
        return {};
    qsizetype end = html.size();
    for (const char* stop : {"<li><b>", "</ol>", "</ul>", "<h2>"}) {
        const qsizetype e = html.indexOf(QLatin1String(stop), at + 1);
        if (e >= 0)
            end = std::min(end, e);
    }
    QString text = html.mid(at, end - at);
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return text.simplified();
}

// Where a new user's year went wrong, the guide says how it goes: each item is there and says what
// it must, in the order a step must be taken where it gives one. The walks of the year (the search,
// the export, the distribution's second row, the kinds of order, the purpose's code and the
// prints with kopecks) hold the program to what these items say.
TEST(HelpGuideTest, TheGuideSaysHowTheStepsANewUserMissedGo) {
    QFile file(QStringLiteral(MIR_SOURCE_DIR "/resources/help/help.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    const struct {
        const char* heading;
        std::vector<const char*> says;  // in this order
    } items[] = {
        {"Пошук документів.",
         {"на вкладці «Платіжні доручення» поле «КЕКВ» не діє", "з будь-якими кодами КЕКВ"}},
        {"Передача документів органу Казначейства.",
         {"курсор лишається в полі «Рахунок»", "Ctrl+A виділяє його текст", "спершу клацніть список документів",
          "а потім натисніть Ctrl+A"}},
        {"Другий рядок розподілу.",
         {"очищає «МФО»", "«Код УТОРВ» лишає", "курсор стоїть у полі «Код УТОРВ»", "у полі «Код УТОРВ» натисніть Enter",
          "введіть МФО банку одержувача", "лише тоді введіть «№ рахунку в банку»", "нарешті введіть суму",
          "Без МФО поле рахунку нічого не підставляє"}},
        {"Інші види доручень.",
         {"«за видатками» (Ins) і «за виплатою готівки» (Ctrl+W) — для фонду з будь-яким кодом, крім 0",
          "«за рахунками інших клієнтів» (Ctrl+V) — лише для фонду 0", "введіть 0 у полі «Фонд» реєстру з клавіатури",
          "з фондом довідника (1 тощо) цей пункт завжди сірий"}},
        {"Виплата готівки.",
         {"одержувач (МФО, код за ЄДРПОУ і назва) береться з налаштувань", "завжди потребує номера фінансового",
          "з рахунком, що починається з 12"}},
        {"Платіжне доручення.",
         {"Код КЕКВ має стояти в самому тексті призначення", "«Так» повертає курсор у поле призначення",
          "програма сама код не вписує", "допишіть його в текст"}},
        {"Суми в друкованих формах.",
         {"копійки лише в тих сумах, що їх мають", "друкується як 1 200.50", "а 1200 грн — як 1 200, без нулів копійок"}},
        {"Суми в друкованих формах уточненого кошторису.",
         {"друкуються за видом кошторису", "індивідуальні форми", "«Уточнені зведені показники спеціального фонду» з датою в тому самому рядку",
          "лише в сумах, що їх мають: 5 000 і 30 000.25", "Зведені форми", "з датою в окремому рядку",
          "кожну суму з двома знаками після крапки", "у рядках — без пробілів між розрядами (5000.00, 30000.25)",
          "у підсумках «Разом …» — з пробілами (5 000.00, 30 000.25; порожня графа — 0.00)",
          "зведені форми друкують усі суми в цілих гривнях", "підсумки «Разом по …» з двома знаками після крапки"}},
        {"Назви, введені в довідники.",
         {"записує в тому самому кодуванні Казначейства", "«Банки»", "«Рахунки (розподіл-кредит)»",
          "точно такою, як її введено, з літерами ї та Ї", "Вікна довідників і вибору показують назви так, як їх показують документи"}},
        {"Кошторис.", {"змінюються вже під час введення", "записує саме ті суми, які показано у вікні"}},
        {"Фонди.",
         {"кнопка «Додати» (Ins)", "новий рядок починається з клітинки «Код кошт.»", "Enter, назву",
          "попередній рядок записується, а новий знову починається з коду", "у кожному довіднику, що редагується в самій таблиці"}},
        {"Платіжне доручення.",
         {"Номер фінансового зобов'язання (крок 9) потрібен кожному дорученню за видатками", "крім доручень з КЕКВ 2620 чи 3220",
          "«Не вказано номер фінансового зобов\"язання.»", "не може перевищувати того, що лишилося від цього зобов'язання"}},
        {"Номер доручення.",
         {"лічаться разом", "доручення за виплатою готівки — окремо", "всі доручення рахунку за рік мають спільні номери",
          "раніше введено в базу документів!»", "вікно виплати готівки пропонує №1", "введіть у поле «№ докум.» наступний вільний номер",
          "на одиницю більший", "коли вікно доручення за видатками пропонує номер, уже даний дорученню виплати готівки"}},
        {"Очищення бази документів.",
         {"очищає відмічені таблиці документів цілком", "за всі роки й усі рахунки, а не лише за один рік",
          "кожне наступне платіжне доручення за видатками потребує фінансового зобов'язання, внесеного заново",
          "як копія з розширенням .Bak", "«Сервіс → Зберегти базу документів в архів»", "підпапку ARCHIVE",
          "закрийте програму, скопіюйте файли з ARCHIVE у папку бази даних", "замініть саме наявний файл"}},
    };
    for (const auto& item : items) {
        SCOPED_TRACE(item.heading);
        const QString text = guideItem(html, QString::fromUtf8(item.heading));
        ASSERT_FALSE(text.isEmpty());
        qsizetype from = 0;
        for (const char* words : item.says) {
            const qsizetype at = text.indexOf(QString::fromUtf8(words), from);
            EXPECT_GE(at, 0) << words << "\n" << text.toStdString();
            if (at >= 0)
                from = at;
        }
    }
}

}  // namespace
