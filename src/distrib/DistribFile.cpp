#include "distrib/DistribFile.h"

#include "data/ExportTarget.h"
#include "data/Helpers.h"
#include "data/clDm.h"
#include "dbffile/DBF.h"
#include "dbffile/XBase.h"
#include "distrib/DistribContext.h"
#include "platform/dbf/Template.h"
#include "platform/files/FileOps.h"
#include "platform/interaction/Interaction.h"
#include "platform/memdata/MemTable.h"
#include "platform/text/Currency.h"
#include "platform/text/UserError.h"
#include "schema/Templates.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QVector>

namespace distr {

namespace {

const QString kSaveCaption = QStringLiteral("Зберегти документи в файлі DBF ");

QByteArray number(const QVariant& v) {
    // A number without value stays empty, and the file refuses it as the treasury would.
    if (v.isNull() || !v.isValid())
        return {};
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    return ok ? QByteArray::number(n) : v.toString().trimmed().toLatin1();
}

Currency money(const QVariant& v) {
    if (v.canConvert<Currency>() && v.userType() == qMetaTypeId<Currency>())
        return v.value<Currency>();
    if (v.isNull() || !v.isValid())
        return Currency();
    return Currency::parse(v.toString());
}

QByteArray amount(Currency c) { return c.toString(2).toLatin1(); }

}  // namespace

QString vddWorkingFile(const QString& dataDir, const QString& account) {
    return QDir(dataDir).filePath(QStringLiteral("fvdd") + account.trimmed().mid(5, 3) + QStringLiteral(".dbf"));
}

void writeVddRecord(TXBase& f, const MemTable& t, int row) {
    auto val = [&](const char* name) { return t.value(row, QString::fromLatin1(name)); };
    auto text = [&](const char* name) { return val(name).toString(); };
    auto put = [&](const char* name, const QByteArray& bytes) { f.SetFieldByName(QString::fromLatin1(name), bytes); };
    auto asNumber = [&](const char* name) { put(name, number(val(name))); };
    auto nonZero = [&](const char* name) {
        const QVariant v = val(name);
        if (!v.isNull() && v.toLongLong() != 0)
            put(name, number(v));
    };

    const QDate dagl = val("DAGL").toDate();
    put("DAGL", dagl.isValid() ? dagl.toString(QStringLiteral("yyyyMMdd")).toLatin1() : QByteArray());
    for (const char* c : {"NRGL", "UZL", "VZL", "DK", "KOBL", "KRAJ", "KSEL", "KTER"})
        asNumber(c);
    put("NOB", WinToDosUkr(text("NOB")));
    if (!text("NRA").isEmpty())
        put("NRA", WinToDosUkr(text("NRA")));
    put("KOKPO", text("KOKPO").trimmed().toLatin1());
    asNumber("KPOL");
    put("POLUT", WinToDosUkr(text("POLUT")));
    if (!text("NAZB").isEmpty())
        put("NAZB", WinToDosUkr(text("NAZB")));
    nonZero("MFO");
    if (!text("NLSK").isEmpty())
        put("NLSK", text("NLSK").toLatin1());
    asNumber("KEKV");
    asNumber("KEKVD");
    nonZero("KPK");
    asNumber("KVK");
    nonZero("KFK");
    asNumber("KFKD");
    const Currency s1 = money(val("S1")), s2 = money(val("S2"));
    put("S0", amount(s1 + s2));
    put("S1", amount(s1));
    put("S2", amount(s2));
    for (const char* c : {"NAZ", "FN", "PON", "FB", "POB"})
        if (!text(c).isEmpty())
            put(c, toOem(text(c)));
    // The treasury counts the funds from 0: fund 1 is its 0 and fund 7 its 6.
    const QVariant sk = val("SK");
    const qlonglong skCode = sk.toLongLong();
    put("SK", !sk.isNull() && (skCode == 1 || skCode == 7) ? QByteArray::number(skCode - 1) : number(sk));
    put("BUDGET", text("BUDGET").trimmed().toLatin1());
    put("NLSA", text("NLSA").trimmed().toLatin1());
    asNumber("RIV");
    put("KVKD", QByteArrayLiteral("0"));
}

QVector<int> markedRows(MemTable& t, const QString& noRows, const QString& noMarked) {
    if (t.isEmpty()) {
        ia::ui().message(noRows);
        return {};
    }
    const int state = t.field(QStringLiteral("KVKD"));
    QVector<int> marked;
    for (int r = 0; r < t.rowCount(); ++r)
        if (t.value(r, state).toInt() == 4)
            marked << r;
    if (marked.isEmpty()) {
        ia::ui().message(noMarked);
        return {};
    }
    t.setCurrentRow(marked.first());
    return marked;
}

bool writeMarkedRows(MemTable& t, const QVector<int>& marked, const std::function<void()>& write, int after) {
    const int state = t.field(QStringLiteral("KVKD"));
    MemTable::FreezeGuard frozen(t);
    try {
        write();
    } catch (const std::exception& e) {
        // The file is not whole: nothing is offered, every marked row keeps its mark.
        ia::ui().appError(text::userMessageOf(e));
        return false;
    }
    for (int r : marked)
        t.setValue(r, state, 0);
    t.setCurrentRow(after);
    return true;
}

void offerFile(const QString& working, const QString& offered, const QString& account, const QString& formed,
               const sql::CutShortReads& cut) {
    const QString chosen = ia::ui().saveFileName(kSaveCaption, QStringLiteral("a:\\"), QString(), offered);
    if (chosen.isEmpty())
        return;
    const QString target = accountTarget(chosen, account);
    try {
        checkExportTarget(target);
        CheckDirectory(QFileInfo(target).absolutePath(), true);
        files::copyFile(working, target);
        // "Formed" is said only of a file that reads back where the user put it.
        dbf::requireReadsWhole(files::resolve(target));
    } catch (const std::exception& e) {
        ia::ui().appError(text::userMessageOf(e));
        return;
    }
    sql::CutShortWatch watch;
    watch.add(cut);
    ia::ui().message(watch.told(formed.arg(QDir::toNativeSeparators(target))));
}

void acSaveVddExecute(DistribContext& reg) {
    MemTable& t = dm->dxMemR_DR;
    const QVector<int> marked = markedRows(t, QStringLiteral("Потрібно завантажити розподіл !"),
                                           QStringLiteral("Відсутні відмічені записи розподілу !"));
    if (marked.isEmpty())
        return;

    const QString account = reg.cxAccount().trimmed();
    const QString working = vddWorkingFile(dm->dataDir(), account);
    // The records go into a work file beside the working file, which takes its place only when
    // every record is in: a row the file refuses leaves no half-written file for the print's
    // picker to offer, and an earlier export's file stays as it was.
    const auto write = [&] {
        // Made only from a template that reads whole with every column of a distribution, and in
        // place only once it reads back.
        schema::makeFromTemplateFor(QDir(dm->dataDir()).filePath(QStringLiteral("Zvdd.Dbf")), working, [&](const QString& work) {
            {
                // The template is a table of ours (Windows text); the file carries DOS text and says
                // so, so that a reader that honours the code-page byte decodes it right.
                TDBF header;
                header.setTableName(work);
                header.Open();
                header.SetCodePage(TDBF::cpDos);
                header.Close();
            }
            TXBase file;
            file.setFilename(work);
            file.setActive(true);
            for (int r : marked) {
                file.Append();
                file.GotoRecord(file.RecordCount());
                writeVddRecord(file, t, r);
                file.Post();
            }
            file.setActive(false);
        }, QString(), files::WorkName::TargetsOwn);  // the writer adds ".dbf" to the name it is given
    };
    if (!writeMarkedRows(t, marked, write, marked.first()))
        return;

    const QString offered = QStringLiteral("vdd_") + dm->budgetText(QStringLiteral("Kpol")) + QStringLiteral(".dbf");
    offerFile(working, offered, account, QStringLiteral("Файл розподілу асигнувань %1 зформовано!"), t.cutShortReads());
}

}  // namespace distr
