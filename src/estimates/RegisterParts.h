#pragma once
// Pieces the register windows of the estimates and of the plans of use build alike: the actions
// and drop-down buttons of their bars, the footer format of a sum, the subsets of the economic
// classification their entry dialogs pick from, and the modal run that always ends in the
// window's close handler.

#include "platform/text/Currency.h"

#include <QString>

#include <functional>

class DataGrid;
class QAction;
class QDialog;
class QMenu;
class QObject;
class QToolButton;

namespace est {

// An action of a register's bar: its object name, its text and the hint shown as its tool tip and
// in the status bar (the text when no hint is given).
QAction* registerAction(QObject* owner, const char* name, const QString& text, const QString& hint = {});

// A bar button that drops `menu` down at once; a non-empty `hint` is its tool tip and status hint.
QToolButton* menuButton(const char* name, const QString& text, const QString& hint, QMenu* menu);

// The footer format of a sum by SumK: kopecks only under "коп." and when the sum has them.
QString sumFooterFormat(Currency sum);
// Shows the amounts of a register's grid by SumK: the cells in whole hryvnias, or with their kopecks
// under "коп.", and the footer sums as sumFooterFormat() says.
void followSums(DataGrid& grid);

// Loads one subset of the economic classification into dm->dxMemR_ZPK; a failure shows the
// Klstt.dbf message.
void selectKekvSubset(const QString& subsetSql);

// Runs a register window modally after `onShow` (when given); `onClose` runs whenever it ends,
// and what the run throws passes on after it.
void runRegister(QDialog& window, const std::function<void()>& onClose, const std::function<void()>& onShow = {});

}  // namespace est
