#pragma once
// What the monthly entry dialogs of the estimates and of the plans of use show alike: the choice
// of the fund, the twelve months with their sum for the year, and the three running totals (by
// spending unit, by programme code, by KVK). A dialog holds these beside its code fields.

#include "platform/text/Currency.h"

#include <functional>

class MemTable;
class MoneyEdit;
class QGridLayout;
class QGroupBox;
class QLabel;
class QObject;
class QWidget;
class RadioGroup;

class MonthlyFields {
public:
    // The sum for the year worked out from the months and shown.
    void cxSUTV1Exit();

    // The sum for the year of the edited row as it opened.
    Currency OldSutvr;

    RadioGroup* cxRadioGroup1;
    MoneyEdit* cxSUTV[13];  // cxSUTV[1] .. cxSUTV[12]; [0] unused
    MoneyEdit* cxSUTVR;
    // Totals: by spending unit (11), by programme code (13), by KVK (15).
    MoneyEdit *cxCurrencyEdit11, *cxCurrencyEdit13, *cxCurrencyEdit15;
    QLabel* laKpkTotal;

protected:
    // Creates the fund choice (general first), the months, the year's sum and the totals' fields.
    void createMonthFields();
    // A change of the fund and of the year's sum run these, the errors shown.
    void connectMonthFields(QObject* owner, const std::function<void()>& fundChanged,
                            const std::function<void()>& yearChanged);
    // Lays the months into `g` from `row`, two columns of six ("(грн.)" after each pair when
    // `hryvnias`), and the year's sum below them.
    void addMonthRows(QGridLayout* g, int row, bool hryvnias);
    // The group of the three totals; the programme's named by KFK when `byKfk`.
    QGroupBox* monthTotalsBox(bool byKfk);
    // The tab order: the fund, the code fields, the months, the save button.
    void setMonthTabOrder(QWidget* programme, QWidget* uzl, QWidget* kpol, QWidget* kekv, QWidget* save);

    Currency monthsSum() const;
    // Writes the months and the year's sum into the row as the window shows them (the year follows
    // the months as they change).
    void writeMonths(MemTable& row);
};
