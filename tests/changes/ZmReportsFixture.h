#pragma once
// What the tests of the consolidated registers of changes share: a register of changes as its
// builders see it, the certificate picker answered by number, and the work tables read back.

#include "ChangesFixture.h"
#include "changes/ZmReports.h"
#include "changes/clNDov.h"

#include <QPushButton>

#include <initializer_list>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace chg_test {

// The open register as the builders see it: a profile and a kind.
class StandInRegister : public chg::ChangesWriter {
public:
    explicit StandInRegister(int kind = 1, const chg::RegisterProfile& p = chg::ministryProfile())
        : m_profile(p), m_kind(kind) {}
    const chg::RegisterProfile& profile() const override { return m_profile; }
    int kind() const override { return m_kind; }
    QString kindText() const override { return chg::kindTexts().value(m_kind - 1); }
    void acSaveDExecute(QObject*, int, int, int, int, int, int, const QString&, const RowImage&) override {}
    void acSaveDRExecute(QObject*) override {}
    void acSaveDMExecute(QObject*) override {}

private:
    const chg::RegisterProfile& m_profile;
    int m_kind;
};

class ZmReportsTest : public ChangesTest {
protected:
    // A change row with these codes and amounts (column name, value); the rest as change() has it.
    static Row line(const QString& nom, qint64 kpk, qint64 kfk, int kekv, int sk,
                    std::initializer_list<std::pair<const char*, double>> amounts, int kpol = 11) {
        Row r = change(kpol, nom, kekv, sk, 0);
        r.remove("SUTVG");
        r.remove("SUTVSG");
        r["KPK"] = kpk;
        r["KFK"] = kfk;
        for (const auto& [k, v] : amounts)
            r[QString::fromLatin1(k)] = v;
        return r;
    }

    // Answers the next certificate picker: the entry with this number (and row kind, when given)
    // is confirmed; an empty number closes the picker. `offered` receives the entries listed.
    void answerPicker(const QString& nom, int sk = 0, QStringList* offered = nullptr) {
        ui.onModal(QStringLiteral("frmNDov"), [=](QDialog* d) {
            auto* w = static_cast<TfrmNDov*>(d);
            MemTable& t = w->cache();
            if (offered)
                *offered = working(t, QStringLiteral("Nr, Nom, Sk"));
            if (nom.isEmpty()) {
                w->reject();
                return w->result();
            }
            for (int r = 0; r < t.rowCount(); ++r)
                if (t.value(r, QStringLiteral("Nom")).toString() == nom &&
                    (sk == 0 || t.value(r, QStringLiteral("Sk")).toInt() == sk))
                    t.setCurrentRow(r);
            w->acOkExecute();
            return w->result();
        });
    }

    QStringList read(const QString& table, const QString& columns) {
        return dataRows(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(columns, sql::Connection::tableName(table)));
    }
    // The lines of the annual register: codes, identities and the general and special fund sums.
    QStringList annualLines() {
        return read(chg::kZminrTmp,
                    QStringLiteral("KPKR, KFKR, KEKVR, SRKR, KPOLR, UZLR, VZLR, NOM, KVKR, SKR, SUTVGR, SUTVSGR"));
    }
    QStringList planLines() {
        return read(chg::kZminmTmp, QStringLiteral("KPKR, KFKR, KEKVR, UZLR, NOM, SKR, SUTVRR, SUTV1R"));
    }
    QStringList rollUpCodes() { return read(QStringLiteral("KpkTmp.Dbf"), QStringLiteral("KPKR, KFKR")); }
};

}  // namespace chg_test
