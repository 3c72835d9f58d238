#include "refbooks/clItemsAddKfk.h"

#include "data/Helpers.h"
#include "platform/memdata/MemTable.h"
#include "platform/widgets/FocusCheck.h"
#include "refbooks/clKfk.h"

#include <QLineEdit>

namespace {
ItemsAddMember spec() {
    ItemsAddMember m;
    m.caption = QStringLiteral("Функції");
    m.table = QStringLiteral("Klvid");
    m.keyField = QStringLiteral("Kfk");
    m.inSql = TfrmKfk::qrInKfk;
    m.upSql = TfrmKfk::qrUpKfk;
    m.oldKeyParam = QStringLiteral("KfkS");
    m.codeParam = QStringLiteral("KFK");
    m.fullParam = QStringLiteral("NAMEP");
    m.fullField = QStringLiteral("Namep");
    m.hasNote = true;
    m.codeDigits = 6;
    m.minCode = 5;
    m.fullLength = 254;
    m.noteLength = 50;
    m.codeEmpty = QStringLiteral("Не вказано код функції !");
    m.shortEmpty = QStringLiteral("Не задано коротку назву функції !");
    m.codeShort = QStringLiteral("Не повністю заданий код функції!");
    m.duplicate = QStringLiteral("Функцію раніше вже внесено в довідник !");
    m.added = QStringLiteral("Функцію внесено в довідник!");
    m.changed = QStringLiteral("Зміни в дані про функцію внесено!");
    return m;
}
}  // namespace

TfrmItemsAddKfk::TfrmItemsAddKfk(MemTable& cache, QWidget* parent) : TItemsAddBase(cache, spec(), parent) {
    setObjectName(QStringLiteral("frmItemsAddKfk"));
    code = addCodeField(QStringLiteral("kfk"), QStringLiteral("КФК"), member().codeDigits);
    Namek = addField(QStringLiteral("Namek"), QStringLiteral("Коротка назва"), 50);
    Namep = addField(QStringLiteral("Namep"), QStringLiteral("Повна назва "), member().fullLength);
    Prim = addField(QStringLiteral("Prim"), QStringLiteral("Примітка"), member().noteLength);
    FocusCheck::attach(code, [this] { return codeExit(); });
}

void EditItemsAddKfk(MemTable& cache, int mode) {
    TfrmItemsAddKfk dialog(cache);
    runItemsAdd(dialog, mode);
}
