#include "refbooks/clItemsAddKpk.h"

#include "data/CodeDisplay.h"
#include "data/Helpers.h"
#include "platform/memdata/MemTable.h"
#include "platform/widgets/FocusCheck.h"
#include "refbooks/clKPK.h"

#include <QLineEdit>

namespace {
ItemsAddMember spec() {
    ItemsAddMember m;
    m.caption = QStringLiteral("Програми");
    m.table = QStringLiteral("Pklvid");
    m.keyField = QStringLiteral("Kpk");
    m.inSql = TfrmKPK::qrInKPK;
    m.upSql = TfrmKPK::qrUpKPK;
    m.oldKeyParam = QStringLiteral("KpkS");
    m.codeParam = QStringLiteral("KPK");
    m.fullParam = QStringLiteral("NAMEP");
    m.fullField = QStringLiteral("Namep");
    m.hasNote = true;
    m.codeDigits = 7;
    m.minCode = 6;
    m.fullLength = 254;
    m.noteLength = 50;
    m.codeEmpty = QStringLiteral("Не вказано код програми !");
    m.shortEmpty = QStringLiteral("Не задано коротку назву програми !");
    m.codeShort = QStringLiteral("Не повністю заданий код програми!");
    m.duplicate = QStringLiteral("Програму раніше вже внесено в довідник !");
    m.added = QStringLiteral("Програму внесено в довідник!");
    m.changed = QStringLiteral("Зміни в дані про програму внесено!");
    return m;
}
}  // namespace

TfrmItemsAddKpk::TfrmItemsAddKpk(MemTable& cache, QWidget* parent) : TItemsAddBase(cache, spec(), parent) {
    setObjectName(QStringLiteral("frmItemsAddKpk"));
    code = addCodeField(QStringLiteral("Kpk"), QStringLiteral("Код програми"), member().codeDigits);
    kfk = addCodeField(QStringLiteral("kfk"), QStringLiteral("КФК"), 6);
    Namek = addField(QStringLiteral("Namek"), QStringLiteral("Кортка назва"), 50);
    Namep = addField(QStringLiteral("Namep"), QStringLiteral("Повна назва "), member().fullLength);
    Prim = addField(QStringLiteral("Prim"), QStringLiteral("Примітка"), member().noteLength);
    FocusCheck::attach(code, [this] { return codeExit(); });
}

void TfrmItemsAddKpk::fillFromCache() {
    TItemsAddBase::fillFromCache();
    kfk->setText(kfkText(cache().value(QStringLiteral("Kfk"))));
}

bool TfrmItemsAddKpk::checkFields() {
    if (!TItemsAddBase::checkFields())
        return false;
    if (kfk->text().trimmed().isEmpty()) {
        ErrorMessage(QStringLiteral("Не вказано код функції !"));
        return false;
    }
    return true;
}

void TfrmItemsAddKpk::addParams(QVariantMap& params) const {
    params.insert(QStringLiteral("KFK"), kfk->text().trimmed().toLongLong());
}

void TfrmItemsAddKpk::setCacheExtra() { cache().setValue(QStringLiteral("Kfk"), kfk->text().trimmed().toLongLong()); }

void EditItemsAddKpk(MemTable& cache, int mode) {
    TfrmItemsAddKpk dialog(cache);
    runItemsAdd(dialog, mode);
}
