#include "refbooks/clItemsAddKvkMb.h"

#include "data/Helpers.h"
#include "platform/memdata/MemTable.h"
#include "platform/widgets/FocusCheck.h"
#include "refbooks/clKvkmb.h"

#include <QLineEdit>

namespace {
ItemsAddMember spec() {
    ItemsAddMember m;
    m.caption = QStringLiteral("Відомство (МБ)");
    m.table = QStringLiteral("Kvk_Mb");
    m.keyField = QStringLiteral("Kvk");
    m.inSql = TfrmKvkmb::qrInKvk;
    m.upSql = TfrmKvkmb::qrUpKvk;
    m.oldKeyParam = QStringLiteral("KvkS");
    m.codeParam = QStringLiteral("KVK");
    m.fullParam = QStringLiteral("NAMEP");
    m.fullField = QStringLiteral("Namep");
    m.hasNote = false;
    m.codeDigits = 3;
    m.minCode = 0;
    m.fullLength = 254;
    m.noteLength = 50;
    m.codeEmpty = QStringLiteral("Не вказано код відомства !");
    m.shortEmpty = QStringLiteral("Не задано коротку назву відомства !");
    m.codeShort = QStringLiteral("");
    m.duplicate = QStringLiteral("КВК раніше вже внесено в довідник !");
    m.added = QStringLiteral("Відомство внесено в довідник!");
    m.changed = QStringLiteral("Зміни в дані про відомство внесено!");
    return m;
}
}  // namespace

TfrmItemsAddKvkMb::TfrmItemsAddKvkMb(MemTable& cache, QWidget* parent) : TItemsAddBase(cache, spec(), parent) {
    setObjectName(QStringLiteral("frmItemsAddKvkMb"));
    code = addCodeField(QStringLiteral("kvk"), QStringLiteral("КВК"), member().codeDigits);
    Namek = addField(QStringLiteral("Namek"), QStringLiteral("Коротка назва"), 50);
    Namep = addField(QStringLiteral("Namep"), QStringLiteral("Повна назва "), member().fullLength);
}

void EditItemsAddKvkMb(MemTable& cache, int mode) {
    TfrmItemsAddKvkMb dialog(cache);
    runItemsAdd(dialog, mode);
}
