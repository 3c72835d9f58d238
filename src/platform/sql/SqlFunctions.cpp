// Functions and the collation every connection gets: the old dialect's INT and MOD, exact sums of
// money, and text in cp1251 order.

#include "platform/sql/SqlInternal.h"

#include "platform/text/Codec.h"

#include <cmath>
#include <limits>

namespace sql::detail {
namespace {

// SQLite gives the lengths in bytes, so each is halved to count UTF-16 units; this holds because
// the collation is registered for UTF-16 text.
int collateCp1251(void*, int na, const void* a, int nb, const void* b) {
    return text::compareCp1251(static_cast<const QChar*>(a), na / 2, static_cast<const QChar*>(b), nb / 2);
}

// INT(x): the whole part towards minus infinity, as an integer.
void fnInt(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    // Text that reads as a number counts as that number: INT('12.7') gives 12. Other text, blobs
    // and NULL give NULL.
    switch (sqlite3_value_numeric_type(v)) {
    case SQLITE_INTEGER:
        sqlite3_result_int64(ctx, sqlite3_value_int64(v));
        return;
    case SQLITE_FLOAT: {
        // Floor, not a cast, which would cut towards zero: -2.5 must give -3, not -2.
        const double f = std::floor(sqlite3_value_double(v));
        // Converting a double beyond the 64-bit range is undefined, so the bounds stay just inside
        // 2^63 (about 9.22e18) and larger values remain real.
        if (f >= -9.2e18 && f <= 9.2e18)
            sqlite3_result_int64(ctx, sqlite3_int64(f));
        else
            sqlite3_result_double(ctx, f);
        return;
    }
    default:
        sqlite3_result_null(ctx);
    }
}

// MOD(a, b): the remainder with the sign of a; NULL when b is 0.
void fnMod(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int ta = sqlite3_value_numeric_type(argv[0]);
    const int tb = sqlite3_value_numeric_type(argv[1]);
    const auto numeric = [](int t) { return t == SQLITE_INTEGER || t == SQLITE_FLOAT; };
    if (!numeric(ta) || !numeric(tb)) {
        sqlite3_result_null(ctx);
        return;
    }
    if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
        const sqlite3_int64 a = sqlite3_value_int64(argv[0]);
        const sqlite3_int64 b = sqlite3_value_int64(argv[1]);
        // A divisor of -1 gets its own branch because the smallest 64-bit integer % -1 overflows;
        // the remainder is 0 for every a.
        if (b == 0)
            sqlite3_result_null(ctx);
        else if (b == -1)
            sqlite3_result_int64(ctx, 0);
        else
            sqlite3_result_int64(ctx, a % b);
        return;
    }
    // One real operand is enough to come here: MOD(-7.5, 2) gives -1.5.
    const double b = sqlite3_value_double(argv[1]);
    if (b == 0)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_double(ctx, std::fmod(sqlite3_value_double(argv[0]), b));
}

// Sums in 1/10000 units in 128 bits: SQLite's own sum of doubles drifts over long tables of money.
struct Accumulator {
    __int128 units = 0;
    sqlite3_int64 count = 0;
    sqlite3_int64 reals = 0;  // inputs that were not integers
};

// Rounds each input to four decimals, so 0.1 + 0.2 adds 1000 + 2000 units and gives exactly 3000.
// Below 9e14 the product stays under 9e18, which llround's 64-bit result can hold.
__int128 unitsOf(double x) {
    if (std::fabs(x) < 9e14)
        return __int128(std::llround(x * 1e4));
    return __int128(std::roundl((long double)x * 10000.0L));
}

void accumulate(sqlite3_context* ctx, sqlite3_value* v, int sign) {
    const int type = sqlite3_value_numeric_type(v);
    // Leaves before the accumulator is allocated, so a group of nothing but NULLs looks like an
    // empty one to the result functions.
    if (type == SQLITE_NULL)
        return;
    // SQLite zero-fills this memory on the first call and no constructor runs, so a new field must
    // be valid as all zero bytes.
    auto* acc = static_cast<Accumulator*>(sqlite3_aggregate_context(ctx, sizeof(Accumulator)));
    if (!acc)
        return;
    if (type == SQLITE_INTEGER) {
        acc->units += sign * __int128(sqlite3_value_int64(v)) * 10000;
    } else {
        const double x = sqlite3_value_double(v);  // text that is no number counts as 0, as in SQLite
        if (!std::isfinite(x)) {
            sqlite3_result_error(ctx, "sum of a value that is not a finite number", -1);
            return;
        }
        acc->units += sign * unitsOf(x);
        // Counted down again when a real leaves a window, so a frame left with integers only
        // yields an integer sum once more.
        acc->reals += sign;
    }
    acc->count += sign;
}

void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv) { accumulate(ctx, argv[0], 1); }
// Takes back a row that leaves a window frame; integer units make this exact, with no rounding
// residue.
void sumInverse(sqlite3_context* ctx, int, sqlite3_value** argv) { accumulate(ctx, argv[0], -1); }

// Up to 2^62 units the value passes through a 64-bit integer and a single double division: 3000
// gives 0.3.
double realOf(__int128 units) {
    if (units >= -(__int128(1) << 62) && units <= (__int128(1) << 62))
        return double(qint64(units)) / 1e4;
    return double((long double)units / 10000.0L);
}

void sumResult(sqlite3_context* ctx) {
    // Size 0 asks for the existing accumulator without creating one; null means no step allocated
    // it.
    auto* acc = static_cast<Accumulator*>(sqlite3_aggregate_context(ctx, 0));
    if (!acc || acc->count == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    // With integers only, units is a multiple of 10000 and divides evenly: 1 + 2 is 30000, giving
    // 3. The range is checked on the result alone, so a running sum may pass 64 bits and come
    // back.
    if (acc->reals == 0) {
        const __int128 whole = acc->units / 10000;
        if (whole > std::numeric_limits<sqlite3_int64>::max() || whole < std::numeric_limits<sqlite3_int64>::min())
            sqlite3_result_error(ctx, "integer overflow", -1);
        else
            sqlite3_result_int64(ctx, sqlite3_int64(whole));
        return;
    }
    sqlite3_result_double(ctx, realOf(acc->units));
}

// Unlike sum, gives 0.0 rather than NULL for no values, and a real even for integers.
void totalResult(sqlite3_context* ctx) {
    auto* acc = static_cast<Accumulator*>(sqlite3_aggregate_context(ctx, 0));
    sqlite3_result_double(ctx, acc ? realOf(acc->units) : 0.0);
}

void avgResult(sqlite3_context* ctx) {
    auto* acc = static_cast<Accumulator*>(sqlite3_aggregate_context(ctx, 0));
    if (!acc || acc->count == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    // Scale and count are divided out in one step: 1 and 2 give 30000 / 20000 = 1.5.
    sqlite3_result_double(ctx, double((long double)acc->units / (10000.0L * (long double)acc->count)));
}

}  // namespace

void registerFunctions(sqlite3* db) {
    sqlite3_create_collation_v2(db, "CP1251", SQLITE_UTF16LE, nullptr, collateCp1251, nullptr);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(db, "INT", 1, flags, nullptr, fnInt, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "MOD", 2, flags, nullptr, fnMod, nullptr, nullptr, nullptr);
    // The result function serves as both final and current-frame value, so it must not change the
    // accumulator. The name and argument count match SQLite's built-in sum, which this replaces on
    // the connection.
    sqlite3_create_window_function(db, "sum", 1, flags, nullptr, sumStep, sumResult, sumResult, sumInverse, nullptr);
    sqlite3_create_window_function(db, "total", 1, flags, nullptr, sumStep, totalResult, totalResult, sumInverse,
                                   nullptr);
    sqlite3_create_window_function(db, "avg", 1, flags, nullptr, sumStep, avgResult, avgResult, sumInverse, nullptr);
}

}  // namespace sql::detail
