#include "estimates/RegisterParts.h"

#include "data/Settings.h"
#include "data/clDm.h"
#include "platform/interaction/Interaction.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/StatusHints.h"
#include "platform/widgets/ToolBars.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QToolButton>

namespace est {

QAction* registerAction(QObject* owner, const char* name, const QString& text, const QString& hint) {
    auto* a = new QAction(text, owner);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(hint.isEmpty() ? StatusHints::withoutMnemonic(text) : hint);
    a->setStatusTip(hint.isEmpty() ? StatusHints::withoutMnemonic(text) : hint);
    return a;
}

QToolButton* menuButton(const char* name, const QString& text, const QString& hint, QMenu* menu) {
    auto* b = new QToolButton;
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    if (!hint.isEmpty()) {
        b->setToolTip(hint);
        b->setStatusTip(b->toolTip());
    }
    ToolBars::setDropDownMenu(b, menu);
    return b;
}

namespace {
bool sumsInKopecks() { return settings().SumK == u"коп."; }
}  // namespace

QString sumFooterFormat(Currency sum) { return DataGrid::sumsFooterFormat(sum, sumsInKopecks()); }

void followSums(DataGrid& grid) { grid.setSumsInKopecks(sumsInKopecks()); }

void selectKekvSubset(const QString& subsetSql) {
    dm->readBook(dm->dxMemR_ZPK, dm->ndi(), QStringLiteral("Klstt.dbf"), [&] { dm->SelKekv(subsetSql); });
}

void runRegister(QDialog& window, const std::function<void()>& onClose, const std::function<void()>& onShow) {
    try {
        if (onShow)
            onShow();
        ia::ui().runModal(&window);
    } catch (...) {
        onClose();
        throw;
    }
    onClose();
}

}  // namespace est
