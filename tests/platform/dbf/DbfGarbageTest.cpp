// Random and damaged headers: every one either opens cleanly or gives DbfError, and whatever opens
// can be scanned to the end.

#include "DbfTestUtil.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace dbf;
using namespace dbftest;

namespace {

// Opens the file and reads every record of it; returns whether it opened.
bool openAndScan(const QString& path, qint64 fileSize) {
    try {
        DbfFile f(path, DbfFile::ReadOnly);
        const Header& h = f.header();
        EXPECT_GE(h.headerLength, 33);
        EXPECT_LE(h.headerLength + f.recordCount() * h.recordLength, fileSize);
        int sum = 1;
        for (const Field& fd : f.fields()) {
            EXPECT_EQ(fd.offset, sum);
            sum += fd.length;
        }
        EXPECT_EQ(sum, h.recordLength);
        QByteArray block(h.recordLength * 16, '\0');
        qint64 seen = 0;
        for (qint64 i = 0; i < f.recordCount(); i += 16) {
            const qint64 n = f.readRaw(i, 16, block.data());
            for (qint64 k = 0; k < n; ++k)
                for (const Field& fd : f.fields())
                    DbfFile::decode(fd, block.constData() + k * h.recordLength);
            seen += n;
        }
        EXPECT_EQ(seen, f.recordCount());
        if (f.recordCount() > 0) {
            EXPECT_EQ(f.readValues(f.recordCount() - 1).size(), f.fields().size());
        }
        return true;
    } catch (const DbfError& e) {
        EXPECT_EQ(e.file(), path);
        return false;
    }
}

TEST(DbfGarbage, RandomAndDamagedHeadersOpenOrRaiseDbfError) {
    QTemporaryDir dir;
    const QString good = dir.filePath("good.dbf");
    DbfFile::create(good, {field("NAME", 'C', 12), field("N", 'N', 8, 2), field("D", 'D', 8),
                           field("L", 'L', 1), field("F", 'F', 10, 3)});
    {
        DbfFile f(good, DbfFile::ReadWrite);
        for (int i = 0; i < 6; ++i)
            f.append({QString("row %1").arg(i), i * 1.5, QDate(2020, 1, 1 + i), i % 2 == 0, -i * 0.25});
    }
    const QByteArray original = readAll(good);

    std::mt19937 rng(20240531);
    auto below = [&](int n) { return int(rng() % unsigned(n)); };
    const QString p = dir.filePath("g.dbf");
    int opened = 0;
    constexpr int kCases = 3000;
    for (int c = 0; c < kCases; ++c) {
        QByteArray b;
        switch (c % 3) {
        case 0: {  // random bytes, sometimes behind a plausible version byte
            b.resize(below(400));
            for (char& ch : b)
                ch = char(rng());
            if (!b.isEmpty() && below(2) == 0)
                b[0] = 3;
            break;
        }
        case 1: {  // a good file with some header bytes changed
            b = original;
            const int flips = 1 + below(6);
            for (int k = 0; k < flips; ++k)
                b[below(std::min<int>(b.size(), 32 * 8 + 1))] = char(rng());
            break;
        }
        default: {  // a good file cut short, with a header field or two changed
            b = original.left(below(original.size() + 1));
            if (b.size() >= 12 && below(2) == 0) {
                const int at = 4 + 2 * below(4);  // count, header length or record length
                b[at] = char(rng());
                b[at + 1] = char(below(3) == 0 ? rng() : 0);
            }
            break;
        }
        }
        writeAll(p, b);
        if (openAndScan(p, b.size()))
            ++opened;
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "case " << c << ": " << b.toHex().toStdString();
            break;
        }
    }
    // The damaged copies of a good file open often enough for the scan to have been exercised.
    EXPECT_GT(opened, kCases / 20);
}

}  // namespace
