#pragma once
// What the tests of the commitment windows start from: the clock on a day of April 2026 and the
// register open on one payer account, fund 1, over that April, standing for the open register.

#include "documents/DocFixture.h"
#include "documents/DocumContext.h"

namespace aprilreg {

inline const QString kAcc = QStringLiteral("35412345678901");  // the payer account
inline const QDate kToday(2026, 4, 10);

}  // namespace aprilreg

class AprilRegisterTest : public DocTest {
protected:
    void SetUp() override {
        DocTest::SetUp();
        setToday(aprilreg::kToday);
        reg.Account = aprilreg::kAcc;
        reg.FundDigit = QStringLiteral("1");
        reg.stDa = QDate(2026, 4, 1);
        reg.FinDA = QDate(2026, 4, 30);
        docs::setDocumRegister(&reg);
    }
    void TearDown() override {
        docs::setDocumRegister(nullptr);
        setToday(QDate());
        DocTest::TearDown();
    }
};
