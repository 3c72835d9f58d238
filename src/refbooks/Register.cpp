#include "refbooks/Register.h"

#include "app/EntryPoints.h"
#include "refbooks/clAcc.h"
#include "refbooks/clAccD.h"
#include "refbooks/clAccKr.h"
#include "refbooks/clBNK.h"
#include "refbooks/clBnp.h"
#include "refbooks/clBudg.h"
#include "refbooks/clFpo.h"
#include "refbooks/clKEKVn.h"
#include "refbooks/clKPK.h"
#include "refbooks/clKfk.h"
#include "refbooks/clKpkMb.h"
#include "refbooks/clKvkmb.h"
#include "refbooks/clNDI.h"
#include "refbooks/clOTRIM.h"
#include "refbooks/clRSK.h"

void registerRefbooks() {
    auto& books = entryPoints().books;
    books[int(Book::Kfk)] = ShowKfk;
    books[int(Book::KPK)] = ShowKPK;
    books[int(Book::KpkMb)] = ShowKpkMb;
    books[int(Book::KEKVn)] = ShowKEKVn;
    books[int(Book::Kvkmb)] = ShowKvkmb;
    books[int(Book::RSK)] = ShowRSK;
    books[int(Book::Acc)] = ShowAcc;
    books[int(Book::BNK)] = ShowBNK;
    books[int(Book::OTRIM)] = ShowOTRIM;
    books[int(Book::Bnp)] = ShowBnpBook;
    books[int(Book::Budg)] = ShowBudg;
    entryPoints().SelectBudg = [](const QString& current) {
        const PickResult r = SelectBudg(current);
        return MainEntryPoints::Pick{r.Confirmed, r.Code};
    };
    books[int(Book::Fpo)] = ShowFpo;
    books[int(Book::AccD)] = ShowAccD;
    books[int(Book::AccKr)] = ShowAccKr;
    books[int(Book::NDI)] = [](bool) { ShowNDI(); };
}
