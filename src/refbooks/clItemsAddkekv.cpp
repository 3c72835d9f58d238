#include "refbooks/clItemsAddkekv.h"

#include "data/Helpers.h"
#include "platform/memdata/MemTable.h"
#include "platform/widgets/FocusCheck.h"
#include "refbooks/clKEKVn.h"

#include <QLineEdit>

namespace {
ItemsAddMember spec() {
    ItemsAddMember m;
    m.caption = QStringLiteral("Економічна класифікація (КЕКВ)");
    m.table = QStringLiteral("Klstt");
    m.keyField = QStringLiteral("Kekv");
    m.inSql = TfrmKEKVn::qrInKekv;
    m.upSql = TfrmKEKVn::qrUpKekv;
    m.oldKeyParam = QStringLiteral("KekvS");
    m.codeParam = QStringLiteral("KEKV");
    m.fullParam = QStringLiteral("NA");
    m.fullField = QStringLiteral("Na");
    m.hasNote = true;
    m.codeDigits = 4;
    m.minCode = 4;
    m.fullLength = 125;
    m.noteLength = 30;
    m.codeEmpty = QStringLiteral("Не вказано код економічної класифікації !");
    m.shortEmpty = QStringLiteral("Не задано коротку назву КЕКВ !");
    m.codeShort = QStringLiteral("Не повністю заданий код КЕКВ!");
    m.duplicate = QStringLiteral("КЕКВ раніше вже внесено в довідник !");
    m.added = QStringLiteral("КЕКВ внесено в довідник!");
    m.changed = QStringLiteral("Зміни в дані про КЕКВ внесено!");
    return m;
}
}  // namespace

TfrmItemsAddkekv::TfrmItemsAddkekv(MemTable& cache, QWidget* parent) : TItemsAddBase(cache, spec(), parent) {
    setObjectName(QStringLiteral("frmItemsAddkekv"));
    code = addCodeField(QStringLiteral("kekv"), QStringLiteral("КЕКВ"), member().codeDigits);
    Namek = addField(QStringLiteral("Namek"), QStringLiteral("Кортка назва"), 50);
    Namep = addField(QStringLiteral("Namep"), QStringLiteral("Повна назва "), member().fullLength);
    Prim = addField(QStringLiteral("Prim"), QStringLiteral("Примітка"), member().noteLength);
    FocusCheck::attach(code, [this] { return codeExit(); });
}

void EditItemsAddkekv(MemTable& cache, int mode) {
    TfrmItemsAddkekv dialog(cache);
    runItemsAdd(dialog, mode);
}
