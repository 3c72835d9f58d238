// Print forms: laying out and writing to PDF a register of 5,000 rows in three nested groups with
// running totals, the shape of the consolidated estimate and plan forms. MIR_BENCH_ROWS shrinks it.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include "platform/report/FormKit.h"
#include "platform/report/Painter.h"
#include "platform/report/Report.h"
#include "platform/text/Currency.h"

#include <array>
#include <memory>

namespace {

using namespace report;

constexpr int kAmounts = 6;

// One detail line. The three group keys are plain ints and nest by construction, so a change of
// region always comes with a change of office and unit.
struct Row {
    int region, office, unit, code;
    QString name;
    std::array<Currency, kAmounts> amounts;
};

// Unset, non-numeric, zero and negative values all fall back to 5,000 rows.
int benchRows() {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("MIR_BENCH_ROWS", &ok);
    return ok && n > 0 ? n : 5000;
}

// The form: title with an approval block, boxed two-level captions with column numbers, three
// groups with headers and footers of running totals, a detail line, the summary with signatures
// and the page number.
class Register {
public:
    explicit Register(int count) {
        for (int i = 0; i < count; ++i) {
            // Integer division yields the nesting: 5,000 rows make 5 regions, 50 offices and 250
            // units of 20 rows. Row 1234 gets region 1, office 12, unit 61 and code 2000 + 45658 %
            // 900 = 2658.
            Row r{i / 1000, i / 100, i / 20, 2000 + (i * 37) % 900,
                  QStringLiteral("Розпорядник бюджетних коштів № %1").arg(i / 20), {}};
            // The product is widened to qint64 before multiplying, because an int would overflow
            // in the sixth column from about 29,000 rows.
            for (int a = 0; a < kAmounts; ++a)
                r.amounts[a] = Currency::fromUnits(qint64(i + 1) * 12345 * (a + 1));
            m_rows << r;
        }
        // Must follow the fill, since build() hands the row count to the report.
        build();
    }

    const Report& report() const { return m_report; }

private:
    // Valid only while m_current points at an existing row; there is no bounds check.
    const Row& row() const { return m_rows[m_current]; }

    void build() {
        m_report.page.orientation = QPageLayout::Landscape;
        m_report.page.margins = QMarginsF(10, 5, 6, 5);
        // The report pulls its data through this cursor: the callback only stores the index, and
        // the field, key and band lambdas below then read the row through row().
        m_report.setData(int(m_rows.size()), [this](int i) { m_current = i; });
        const Font caption(Family::TimesNewRoman, 8, true);
        const Font cell(Family::Arial, 8);
        const Font small(Family::CourierNew, 6);
        // Four descriptive columns, then one of 28 for each amount, so amount a sits in column 4 +
        // a. Changing kAmounts means changing these widths, the month names and the span of the
        // months caption too.
        const kit::ColumnGrid grid(0, {12, 18, 16, 70, 28, 28, 28, 28, 28, 28});

        kit::Stack approval(m_report.title, 180, 0, 90);
        kit::addApproval(approval, QStringLiteral("approve"),
                         {QStringLiteral("\"ЗАТВЕРДЖУЮ\""), QStringLiteral("( посада )"),
                          QStringLiteral("(підпис, ініціали, прізвище)"), QStringLiteral("М.П. \"____\" _________20___р.")},
                         {[] { return QStringLiteral("Керівник установи"); }, [] { return QStringLiteral("І.І. Іваненко"); }},
                         cell, caption, small);
        m_report.title.text(QStringLiteral("heading"), QRectF(0, approval.y() + 2, 281, 6),
                            QStringLiteral("Розподіл показників зведених кошторисів"), Font(Family::TimesNewRoman, 11, true),
                            Qt::AlignHCenter);

        // Three caption rows: the descriptive captions span the first two, the months caption lies
        // over the six month names, and the column numbers take the third.
        kit::CaptionGrid head(grid, 0, {5, 8, 4});
        const QStringList names{QStringLiteral("Рівень"), QStringLiteral("КПК"), QStringLiteral("КЕКВ"),
                                QStringLiteral("Найменування розпорядника")};
        for (int c = 0; c < 4; ++c)
            head.caption(m_report.columnHeader, QStringLiteral("c%1").arg(c), c, 0, names[c], caption, 1, 2);
        head.caption(m_report.columnHeader, QStringLiteral("months"), 4, 0, QStringLiteral("У тому числі за місяцями"), caption, 6);
        const QStringList months{QStringLiteral("січень"), QStringLiteral("лютий"), QStringLiteral("березень"),
                                 QStringLiteral("квітень"), QStringLiteral("травень"), QStringLiteral("червень")};
        for (int a = 0; a < kAmounts; ++a)
            head.caption(m_report.columnHeader, QStringLiteral("m%1").arg(a), 4 + a, 1, months[a], caption);
        head.numbers(m_report.columnHeader, QStringLiteral("n"), 2, small);

        // Ordered from the outermost group to the innermost; the index is the level used by
        // keys3() and m_totals as well.
        const std::array<std::function<QVariant()>, 3> keys{[this] { return row().region; },
                                                            [this] { return row().office; },
                                                            [this] { return row().unit; }};
        for (int level = 0; level < 3; ++level) {
            // The lambdas set on the group capture level and a by value, because they run during
            // layout, long after these loops have ended.
            Group& g = m_report.addGroup(QStringLiteral("level%1").arg(level + 1), keys[level]);
            g.header.field(QStringLiteral("key"), QRectF(0, 0, 100, 4),
                           [this, level] { return QStringLiteral("Група %1: %2").arg(level + 1).arg(keys3(level)); },
                           caption);
            grid.text(g.footer, QStringLiteral("caption"), 0, 0, 4, QStringLiteral("Разом по групі"), caption,
                      Qt::AlignLeft | Qt::AlignVCenter, AllSides, 4);
            for (int a = 0; a < kAmounts; ++a)
                grid.field(g.footer, QStringLiteral("s%1").arg(a), 4 + a, 0, 4,
                           [this, level, a] { return QVariant::fromValue(m_totals[level][a]); }, caption,
                           Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("### ### ### ##0.00"), AllSides);
            // Cleared only after the footer has printed its sums. Otherwise the next group of this
            // level, and the next layout of the same form, would start from the old totals.
            g.footer.afterPrint = [this, level](bool) { m_totals[level].fill(Currency()); };
            // Applies to the office and unit footers, not to the region footer, which is the
            // outermost.
            g.footer.keepWithNext = level > 0;
        }

        Band& d = m_report.addDetail(QStringLiteral("detail"));
        grid.field(d, QStringLiteral("level"), 0, 0, 4, [] { return 1; }, cell, Qt::AlignCenter, QString(), AllSides);
        grid.field(d, QStringLiteral("kpk"), 1, 0, 4, [this] { return qint64(row().unit) * 100 + 1; }, cell,
                   Qt::AlignCenter, QStringLiteral("0000000"), AllSides);
        grid.field(d, QStringLiteral("kekv"), 2, 0, 4, [this] { return row().code; }, cell, Qt::AlignCenter, QString(), AllSides);
        grid.field(d, QStringLiteral("name"), 3, 0, 4, [this] { return row().name; }, cell,
                   Qt::AlignLeft | Qt::AlignVCenter, QString(), AllSides);
        for (int a = 0; a < kAmounts; ++a)
            grid.field(d, QStringLiteral("a%1").arg(a), 4 + a, 0, 4,
                       [this, a] { return QVariant::fromValue(row().amounts[a]); }, cell,
                       Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("### ### ### ##0"), AllSides);
        // Codes are divisible by ten exactly when the row index is, so the flag flips at rows 0,
        // 10, 20 and so on: starting from false, rows 0 to 9 are bold and rows 10 to 19 are not.
        d.beforePrint = [this](BandPrint& b) {
            // A sticky style: every tenth code line starts bold, the next ones keep what came before.
            if (row().code % 10 == 0)
                m_bold = !m_bold;
            // Assigned for every row, in both states, so the font never depends on what the band
            // held before.
            b[QStringLiteral("name")].font.bold = m_bold;
            return true;
        };
        // Each row is added to all three levels at once, so no footer has to sum the footers
        // inside it. For the first unit, rows 0 to 19, the first amount reaches 210 * 12345 =
        // 2,592,450 units.
        d.afterPrint = [this](bool) {
            for (auto& level : m_totals)
                for (int a = 0; a < kAmounts; ++a)
                    level[a] += row().amounts[a];
        };

        Band& s = m_report.addSummary(QStringLiteral("summary"));
        s.keepWithPrevious = true;
        kit::addSignatureLine(s, QStringLiteral("head"), 4, {}, {[] { return QStringLiteral("Керівник"); },
                                                                 [] { return QStringLiteral("І.І. Іваненко"); }},
                              QStringLiteral("(підпис)"), QStringLiteral("(ініціали, прізвище)"), cell, small);
        kit::addPageNumber(m_report.pageFooter, m_report.page, Qt::AlignRight, Font(Family::CourierNew, 8, true));
    }

    // Has to pick the same fields as the keys array in build(), or the headers would show a key
    // other than the one that breaks the group.
    int keys3(int level) const { return level == 0 ? row().region : level == 1 ? row().office : row().unit; }

    QList<Row> m_rows;
    int m_current = 0;
    bool m_bold = false;
    // Running sums, indexed by group level and then by amount.
    std::array<std::array<Currency, kAmounts>, 3> m_totals{};
    // Holds lambdas that capture this, so a Register must stay at its address; form() keeps it in
    // a static.
    Report m_report;
};

Register& form() {
    static Register r(benchRows());
    return r;
}

void BM_Layout(benchmark::State& state) {
    int pages = 0;
    for (auto _ : state) {
        const Document doc = form().report().layout();
        pages = doc.pageCount();
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = pages;
    // Items are detail rows, so the rate reads as rows per second.
    state.SetItemsProcessed(state.iterations() * form().report().rowCount());
}
BENCHMARK(BM_Layout)->Unit(benchmark::kMillisecond);

void BM_WritePdf(benchmark::State& state) {
    QTemporaryDir dir;
    // Laid out once before the loop, so that only the PDF writing is timed.
    const Document doc = form().report().layout();
    for (auto _ : state) {
        QString error;
        if (!writePdf(doc, dir.filePath(QStringLiteral("bench.pdf")), &error))
            state.SkipWithError(error.toUtf8().constData());
    }
    state.counters["pages"] = doc.pageCount();
}
BENCHMARK(BM_WritePdf)->Unit(benchmark::kMillisecond);

// What a user waits for between choosing the print and seeing the preview, plus printing it.
void BM_LayoutAndPdf(benchmark::State& state) {
    QTemporaryDir dir;
    for (auto _ : state) {
        const Document doc = form().report().layout();
        QString error;
        if (!writePdf(doc, dir.filePath(QStringLiteral("bench.pdf")), &error))
            state.SkipWithError(error.toUtf8().constData());
    }
    state.SetItemsProcessed(state.iterations() * form().report().rowCount());
}
BENCHMARK(BM_LayoutAndPdf)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must be set before QGuiApplication is constructed, which is when the platform plugin is
    // chosen. A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Comes before benchmark::Initialize so that Qt takes its own options out of argv first; what
    // neither of them recognizes ends the run with code 1.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
