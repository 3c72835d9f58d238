// The texts of a distribution as the treasury's DOS programs read them from the exchange file: a
// recipient and a note typed with quotation marks, dashes, apostrophes and an ellipsis reach the
// file as the nearest characters the DOS code page has, a "?" only where one was typed, one byte for
// each character, so that a text that fills its field in the table reaches the file whole. An
// apostrophe or a minus no table holds is stored as the near character the table has.

#include "DistribFixture.h"

#include "distrib/DistribFile.h"
#include "platform/text/Codec.h"
#include "support/TableFiles.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace distrib_test;

namespace {

// Types `text` into `edit` key by key, as the user does.
void type(QLineEdit* edit, const QString& text) {
    edit->clear();
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

// The texts of a column of every record of a dBase file, read from its bytes as a DOS program
// reads them (cp866), trailing blanks dropped.
QStringList dosTexts(const QString& path, const QString& column) {
    const QByteArray b = tablefile::bytesOf(path);
    QStringList out;
    if (b.size() < 32)
        return out;
    const auto le = [&](int at, int n) {
        int v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = v << 8 | quint8(b[at + i]);
        return v;
    };
    const int count = le(4, 4), headerLength = le(8, 2), recordLength = le(10, 2);
    int at = 1, length = 0;
    for (const dbf::Field& f : schema::findTable(QStringLiteral("Zvdd.Dbf"))->fields) {
        if (f.name == column) {
            length = f.length;
            break;
        }
        at += f.length;
    }
    for (int r = 0; r < count; ++r) {
        QString text = text::fromCp866(b.mid(headerLength + r * recordLength + at, length));
        while (text.endsWith(u' '))
            text.chop(1);
        out << text;
    }
    return out;
}

class DosFileTextTest : public DistribEntryTest {
protected:
    QString target() const { return folder + "/media/35413345123456/vdd_123.dbf"; }

    // Saves the dialog's row, marks every row of the register and writes the exchange file.
    void saveAndExport(TfrmDistrib& d) {
        ASSERT_TRUE(d.acSaveExecute()) << ui.texts().join('\n').toStdString();
        MemTable& t = dm->dxMemR_DR;
        for (int r = 0; r < t.rowCount(); ++r)
            t.setValue(r, t.field(QStringLiteral("KVKD")), 4);
        ui.clearShown();
        ui.giveFileName(folder + "/media/vdd_123.dbf");
        distr::acSaveVddExecute(reg);
        ASSERT_EQ(ui.texts(), QStringList{"Файл розподілу асигнувань " + QDir::toNativeSeparators(target()) + " зформовано!"});
    }
};

TEST_F(DosFileTextTest, TypedPunctuationReachesTheFileAsTheNearestDosCharacters) {
    const struct {
        QString polut, naz;       // as typed
        QString dosPolut, dosNaz;  // as the DOS program reads the file
    } cases[] = {
        {"ТОВ «Ґава» — ремонт…", "Оплата за “Договором” №5 – аванс", "ТОВ \"Гава\" - ремонт.",
         "Оплата за \"Договором\" №5 - аванс"},
        {"Кав’ярня „Зерно“", "Чи оплачено? ‘Так’", "Кав'ярня \"Зерно\"", "Чи оплачено? 'Так'"},
    };
    for (const auto& c : cases) {
        makeVdd({});
        auto d = filledDialog(0, "150.25");
        type(d->cxPolut, c.polut);
        type(d->cxNaz, c.naz);
        ASSERT_EQ(d->cxPolut->text(), c.polut);  // the window took every character as typed
        saveAndExport(*d);
        EXPECT_EQ(dosTexts(target(), "POLUT"), QStringList{c.dosPolut}) << c.polut.toStdString();
        EXPECT_EQ(dosTexts(target(), "NAZ"), QStringList{c.dosNaz}) << c.naz.toStdString();
    }
}

TEST_F(DosFileTextTest, TextThatFillsItsFieldReachesTheFileWhole) {
    // A recipient of 38 characters, as long as its field, with an ellipsis inside, and a note as
    // long as its own with the signs the DOS page lacks: each character is one byte of the file.
    const QString polut = QStringLiteral("Кооператив «Ґава»… для потреби ради 12");
    const QString naz = QString(schema::width::DistrNote - 6, u'Б') + QStringLiteral("€™©®±‰");
    ASSERT_EQ(polut.size(), schema::width::Name);
    auto d = filledDialog(0, "10");
    type(d->cxPolut, polut);
    type(d->cxNaz, naz);
    ASSERT_EQ(d->cxPolut->text(), polut);
    saveAndExport(*d);
    EXPECT_EQ(vddRows({"POLUT", "NAZ"}), QStringList{polut + "|" + naz});
    EXPECT_EQ(dosTexts(target(), "POLUT"), QStringList{QStringLiteral("Кооператив \"Гава\". для потреби ради 12")});
    EXPECT_EQ(dosTexts(target(), "NAZ"), QStringList{QString(schema::width::DistrNote - 6, u'Б') + "ETCR+%"});
}

TEST_F(DosFileTextTest, ATypedApostropheAndMinusNoTableHoldsAreStoredAsTheirNearCharacters) {
    // The Ukrainian keyboard types the apostrophe U+02BC; the table holds ’, and the DOS file '.
    auto d = filledDialog(0, "10");
    type(d->cxPolut, QStringLiteral("Григорʼєв"));
    type(d->cxNaz, QStringLiteral("обʼєкт 5\u2011а \u2212 2\u2010б"));
    EXPECT_EQ(d->cxPolut->text(), QStringLiteral("Григор’єв"));
    saveAndExport(*d);
    EXPECT_EQ(vddRows({"POLUT", "NAZ"}), QStringList{QStringLiteral("Григор’єв|об’єкт 5-а - 2-б")});
    // The treasury's programs read є on the byte of ї.
    EXPECT_EQ(dosTexts(target(), "POLUT"), QStringList{QStringLiteral("Григор'їв")});
    EXPECT_EQ(dosTexts(target(), "NAZ"), QStringList{QStringLiteral("об'єкт 5-а - 2-б")});
}

}  // namespace
