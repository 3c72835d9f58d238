#include "estimates/AmountEdits.h"

#include "platform/memdata/MemTable.h"
#include "platform/text/Currency.h"
#include "platform/widgets/Editors.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

namespace est {
namespace {

QVariant cash(Currency c) { return QVariant::fromValue(c); }

}  // namespace

void AmountEdits::follow() const {
    MoneyEdit::keepSum(SUTVS, {S101, S102, S103, S104});
    MoneyEdit::keepSum(SUTVD, {S201, S202, S203});
    MoneyEdit::keepSum(SUTVSG, {SUTVS, SUTVD, SUTVI});
}

void AmountEdits::fill(const MemTable& row) const {
    // The parts first: the sums they make are then shown as the row holds them.
    const std::pair<MoneyEdit*, const char*> amounts[] = {
        {S101, "S101"},   {S102, "S102"},   {S103, "S103"},   {S104, "S104"},     {S201, "S201"},  {S202, "S202"},
        {S203, "S203"},   {SUTVI, "SUTVI"}, {SUTVS, "SUTVS"}, {SUTVD, "SUTVD"}, {SUTVSG, "SUTVSG"}, {SUTVG, "SUTVG"}};
    for (const auto& [field, column] : amounts)
        field->setValue(row.money(QString::fromLatin1(column)));
}

void AmountEdits::write(MemTable& t) const {
    t.setValue(QStringLiteral("SUTVG"), cash(SUTVG->value()));
    t.setValue(QStringLiteral("SUTVSG"), cash(SUTVSG->value()));
    t.setValue(QStringLiteral("SUTVS"), cash(SUTVS->value()));
    t.setValue(QStringLiteral("S101"), cash(S101->value()));
    t.setValue(QStringLiteral("S102"), cash(S102->value()));
    t.setValue(QStringLiteral("S103"), cash(S103->value()));
    t.setValue(QStringLiteral("S104"), cash(S104->value()));
    t.setValue(QStringLiteral("SUTVD"), cash(SUTVD->value()));
    t.setValue(QStringLiteral("S201"), cash(S201->value()));
    t.setValue(QStringLiteral("S202"), cash(S202->value()));
    t.setValue(QStringLiteral("S203"), cash(S203->value()));
    t.setValue(QStringLiteral("SUTVI"), cash(SUTVI->value()));
    t.setValue(QStringLiteral("SUTVR"), cash(Currency()));
    for (int m = 1; m <= 12; ++m)
        t.setValue(QStringLiteral("SUTV%1").arg(m), cash(Currency()));
}

void AmountEdits::clear() const {
    for (MoneyEdit* e : {SUTVG, SUTVSG, SUTVS, S101, S102, S103, S104, SUTVD, S201, S202, S203, SUTVI})
        e->setValue(Currency());
}

int AmountEdits::layOut(QGridLayout* g, int row) const {
    g->addWidget(new QLabel(QStringLiteral("(Загальний фонд) ЗФ (грн.)")), row, 0);
    g->addWidget(SUTVG, row, 1);
    g->addWidget(new QLabel(QStringLiteral("(Спеціальний фонд) СФ (грн.)")), row, 2);
    g->addWidget(SUTVSG, row, 3);
    ++row;
    const auto group = [&](const QString& caption, const std::vector<std::pair<const char*, MoneyEdit*>>& fields) {
        auto* box = new QGroupBox(caption);
        auto* bg = new QGridLayout(box);
        for (int i = 0; i < int(fields.size()); ++i) {
            bg->addWidget(new QLabel(QString::fromUtf8(fields[i].first)), 0, i);
            bg->addWidget(fields[i].second, 1, i);
        }
        g->addWidget(box, row++, 0, 1, 6);
    };
    group(QStringLiteral("Плата за послуги, що над.бюджетними установами (СФ)"),
          {{"25010100", S101}, {"25010200", S102}, {"25010300", S103}, {"25010400", S104}, {"Всього", SUTVS}});
    group(QStringLiteral("Інші джерела власних надходжень (СФ)"),
          {{"25020100", S201}, {"25020200", S202}, {"25020300", S203}, {"Всього", SUTVD}});
    g->addWidget(new QLabel(QStringLiteral("Інші надходження")), row, 0);
    g->addWidget(SUTVI, row, 1);
    return row;
}

}  // namespace est
