// A purpose of payment pasted with characters no table holds as text reaches QV.dbf with a blank for
// each of them, never as an invisible byte or a bare "?"; a character that shows nothing (a soft
// hyphen, a zero-width space) is dropped, and a no-break space, which cp1251 holds, is kept. A
// character with a near one cp1251 holds (the Ukrainian apostrophe U+02BC as ’) is stored as it.

#include "PayBaseFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

namespace {
using Kind = orders::OrderKind;
}  // namespace

class PurposeText : public PayTest {};

TEST_F(PurposeText, PastedCharactersNoTableHoldsAreStoredAsBlanks) {
    const struct {
        QString pasted, stored;
    } cases[] = {
        {QStringLiteral("Оплата\t2210\r\nтовар"), QStringLiteral("Оплата 2210  товар")},
        {QStringLiteral("Оплата\x7F" "2210\u0085товар"), QStringLiteral("Оплата 2210 товар")},
        {QStringLiteral("ТОВ\u2028Рома\u200Bшка 2210"), QStringLiteral("ТОВ Ромашка 2210")},
        {QStringLiteral("Оплата\U0001F600" "2210\u00AD"), QStringLiteral("Оплата 2210")},
        {QStringLiteral("ТОВ «Рома\u00ADшка» 2210"), QStringLiteral("ТОВ «Ромашка» 2210")},
        {QStringLiteral("Оплата\u00A0за рах.\u00A0№\u00A05 2210"), QStringLiteral("Оплата\u00A0за рах.\u00A0№\u00A05 2210")},
        // A character with a near one the table holds is that one: the Ukrainian apostrophe
        // U+02BC is ’, a non-breaking hyphen and a minus are '-'.
        {QStringLiteral("Оплата за обʼєкт Григорʼєва 5\u2011А \u2212 2210"),
         QStringLiteral("Оплата за об’єкт Григор’єва 5-А - 2210")},
    };
    int n = 0;
    auto w = window(Kind::Expenditure);  // it stays open with the next number after each save
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted.toStdString());
        fillValid(*w, QStringLiteral("10.00"));  // six orders within the commitment
        w->Notes->selectAll();
        QGuiApplication::clipboard()->setText(c.pasted);
        QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(w->Notes, &paste);
        w->acSaveExecute();
        const QStringList stored = rows("SELECT NAZ FROM QV");
        ASSERT_EQ(stored.size(), ++n) << ui.texts().join(u'|').toStdString();
        EXPECT_TRUE(stored.last().endsWith(c.stored)) << stored.last().toStdString();
    }
}
