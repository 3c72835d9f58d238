// The spending unit's name of a local budget, typed into the budgets book, reads back as typed in
// the estimate window and in the estimate prints (the register prints of exchange files: in
// tests/payorders).

#include "refbooks/RefFixture.h"

#include "data/Helpers.h"
#include "estimates/CodeEntryBase.h"
#include "estimates/KoshtFormParts.h"
#include "refbooks/clBudg.h"
#include "support/GridTyping.h"

#include <functional>

namespace {

class BudgetUnitNameTest : public RefBookTest {};

TEST_F(BudgetUnitNameTest, ATypedNameReadsBackAsTypedWhereverTheUnitIsNamed) {
    const QString typed = QStringLiteral("Відділ Їжакової Київщини Об'єднання");
    settings().VidB = QStringLiteral("ПКВМБ");
    fill("Budget", {{"0910100000", "Обласний", 75, 1, 0, "", "ПКВМБ"}});
    fill("Kvk_mb", {{75, "Управління", "Управління області"}});
    load(module->dxMemR_ZPBudg, dmsql::qrSelBudg);
    load(module->qrSelKVK_MB, dmsql::qrSelKVK_MB);
    {
        TfrmBudg w;
        ASSERT_TRUE(gridtyping::typeIntoCell(*w.cxGrid1, 0, "NaVk", typed));
    }
    const struct {
        const char* reader;
        std::function<QString()> name;
    } readers[] = {
        {"the estimate window", [] { return est::kvkNameOf(false, 75); }},
        {"the estimate prints", [] { return est::forms::mainUnitName(75, false, true, QStringLiteral("Namek")); }},
    };
    // As typed, and as the next start reads the book again (the book keeps "і" as the Latin "i").
    for (bool reloaded : {false, true}) {
        if (reloaded)
            load(module->dxMemR_ZPBudg, dmsql::qrSelBudg);
        module->dxMemR_ZPBudg.first();
        for (const auto& r : readers)
            EXPECT_EQ(r.name(), reloaded ? UkrIToLatin(typed) : typed) << r.reader << " " << reloaded;
    }
    EXPECT_EQ(FixUkrLetters(rows("SELECT NaVk FROM Budget").value(0)), UkrIToLatin(typed));
}

}  // namespace
