#pragma once
// The export's fixture: a data folder with documents of one payer account, a budget with its
// spending-unit code, a temporary folder standing for the removable medium, and the window.

#include "documents/DocFixture.h"

#include "data/Settings.h"
#include "exchange/clExpR_Docum.h"
#include "platform/text/Currency.h"
#include "platform/widgets/Editors.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTabWidget>

#include <memory>

namespace exptest {

inline const QString kAcc = QStringLiteral("35412000123456");
inline const QDate kDay(2009, 3, 5);

inline QVariant money(qint64 kopecks) { return QVariant::fromValue(Currency::fromUnits(kopecks * 100)); }

// A text with the Latin "I" for the Ukrainian one, as the exchange files carry names.
inline QString latinI(QString s) { return s.replace(QChar(0x0456), u'i').replace(QChar(0x0406), u'I'); }

inline QVariantMap order(int nd, const QVariantMap& extra = {}) {
    QVariantMap r = {{"OP", 0},         {"ND", docs::padDocNo(nd)}, {"DA", kDay},     {"NLSA", kAcc},
                     {"VZK", 6},        {"SK", 1},                  {"KEKV", 2240},   {"S", money(nd * 10000 + 5)},
                     {"POLUT", "Одержувач і син"}, {"NAZ", "Оплата за інтернет"}, {"NDOC", "Д-1"}, {"NDOCU", "У-1"}};
    r.insert(extra);
    return r;
}
inline QVariantMap commitment(int np, const QVariantMap& extra = {}) {
    QVariantMap r = {{"OP", 0},    {"NP", np},   {"DATER", kDay},  {"RRAX", kAcc},
                     {"KEKV", 2240}, {"SK", 1},  {"NREE", 1},      {"KPK", 1234567},
                     {"KFK", 70101}, {"NAMER", "Розпорядник і Ко"}, {"S", money(10000 * np)}};
    r.insert(extra);
    return r;
}

class ExportTest : public DocTest {
protected:
    void SetUp() override {
        DocTest::SetUp();
        setToday(QDate(2009, 6, 20));
        settings().VidB = QStringLiteral("ДБ");
        fill("Budget.dbf", {{{"CODE", "9900000000"}, {"NAME", "Державний"}, {"KVK", 1}, {"KPOL", 123}, {"TAG", 0},
                             {"VIDB", "ДБ"}}});
        Tdm::load(dm->dxMemR_ZPBudg, *ndi, dmsql::qrSelBudg);
        medium = dir.filePath("medium");
        QDir().mkpath(medium);
    }
    void TearDown() override {
        window.reset();
        setToday(QDate());
        DocTest::TearDown();
    }
    TfrmExpR_Docum& open() {
        window = std::make_unique<TfrmExpR_Docum>();
        window->FormShow();
        return *window;
    }
    // Opens the window and loads the day of the account.
    TfrmExpR_Docum& loaded(const QDate& day = kDay, const QString& account = kAcc) {
        TfrmExpR_Docum& w = open();
        w.stDa->setDate(day);
        w.aAccount->setText(account);
        w.acExecExecute();
        return w;
    }
    static void onPage(TfrmExpR_Docum& w, xexp::Page page) { w.PageControl1->setCurrentIndex(int(page)); }
    // The OP of every row of a working set ("" for a blank one).
    static QStringList states(const MemTable& t) { return column(t, QStringLiteral("OP")); }
    // Marks the rows of the active page given by index.
    static void mark(TfrmExpR_Docum& w, const QList<int>& rows) {
        MemTable& t = xexp::pageSet(w.activePage());
        for (int r : rows) {
            t.setCurrentRow(r);
            w.acEnableExecute();
        }
    }
    QString onMedium(const QString& name, const QString& account = kAcc) const {
        return QDir(QDir(medium).filePath(account)).filePath(name);
    }
    static QByteArray bytesOf(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // The rows of a file read in place on a connection of its own, "a|b|c" per row.
    static QStringList fileRows(const QString& path, const QString& columns) {
        sql::Connection c(QFileInfo(path).path(), sql::Connection::ReadOnly);
        sql::Query q(c, QStringLiteral("SELECT %1 FROM %2").arg(columns, sql::Connection::fileTableName(QFileInfo(path).fileName())));
        q.exec();
        QStringList out;
        for (int r = 0; r < q.rowCount(); ++r) {
            QStringList cells;
            for (int i = 0; i < q.columnCount(); ++i) {
                const QVariant v = q.value(r, i);
                cells << (v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString());
            }
            out << cells.join('|');
        }
        return out;
    }

    QString medium;
    std::unique_ptr<TfrmExpR_Docum> window;
};

}  // namespace exptest

namespace ia {
inline void PrintTo(const ScriptedInteraction::Shown& s, std::ostream* os) {
    *os << "{" << int(s.kind) << ", \"" << s.text.toStdString() << "\"}";
}
}  // namespace ia
