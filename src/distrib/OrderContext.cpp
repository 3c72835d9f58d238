#include "distrib/OrderContext.h"

#include "schema/Schema.h"

#include <QStringList>

namespace ord {

namespace {
OrderContext* g_register = nullptr;

QStringList namesOf(const char* table) {
    QStringList out;
    for (const dbf::Field& f : schema::findTable(QString::fromLatin1(table))->fields)
        out << f.name;
    return out;
}
}  // namespace

OrderContext* orderRegister() { return g_register; }
void setOrderRegister(OrderContext* context) { g_register = context; }

const QStringList& orderColumns() {
    static const QStringList columns = namesOf("Zorder.Dbf");
    return columns;
}

QVariantMap creditAccountMasks() {
    return {{QStringLiteral("pa1NLSA"), QStringLiteral("353%")},
            {QStringLiteral("pa2NLSA"), QStringLiteral("354%")},
            {QStringLiteral("pa3NLSA"), QStringLiteral("31%")},
            {QStringLiteral("pa4NLSA"), QStringLiteral("32%")}};
}

const QStringList& exchangeColumns() {
    static const QStringList columns = namesOf("Zorder1.Dbf");
    return columns;
}

}  // namespace ord
