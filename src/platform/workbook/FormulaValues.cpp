#include "platform/workbook/WorkbookInternal.h"

#include <algorithm>
#include <unordered_map>

namespace wb::detail {

namespace {

// Computes the formula cells of the workbook, each once; a formula reading other formula cells
// computes them first. A cell met again while it is being computed (a circular reference), or
// met deeper than the stack allows, gets no value.
class Values : public FormulaCells {
public:
    explicit Values(const std::vector<NamedSheet>& sheets) : m_sheets(sheets) {}

    // The value of a formula cell; nullptr when it has none.
    const std::string* value(int sheet, int row, const Cell& cell) {
        const uint64_t key = (uint64_t(sheet) << 36) | (uint64_t(row) << 15) | uint64_t(cell.col);
        const auto found = m_memo.find(key);
        if (found != m_memo.end())
            return found->second.state == State::Done ? &found->second.text : nullptr;
        Entry& e = m_memo[key];
        if (m_depth >= kMaxDepth || !computable(cell))
            return nullptr;
        e.state = State::Busy;
        const int outer = m_current;
        m_current = sheet;
        ++m_depth;
        std::optional<std::string> v = evaluateFormula(cell.x->formula, *this);
        --m_depth;
        m_current = outer;
        Entry& done = m_memo[key];  // references into the map stay valid, but be plain about it
        done.state = v ? State::Done : State::Failed;
        if (v)
            done.text = std::move(*v);
        return v ? &done.text : nullptr;
    }

    bool visit(const std::string& sheetName, const Area& area,
               const std::function<bool(const CellInput&)>& each) const override {
        const int sheet = sheetName.empty() ? m_current : find(sheetName);
        if (sheet < 0)
            return false;
        const std::vector<Row>& rows = m_sheets[size_t(sheet)].model->rows;
        auto r = std::lower_bound(rows.begin(), rows.end(), area.row1, [](const Row& x, int v) { return x.r < v; });
        for (; r != rows.end() && r->r <= area.row2; ++r) {
            auto c = std::lower_bound(r->cells.begin(), r->cells.end(), area.col1,
                                      [](const Cell& x, int v) { return x.col < v; });
            for (; c != r->cells.end() && c->col <= area.col2; ++c) {
                const CellInput in = input(sheet, r->r, *c);
                if (in.kind != CellInput::Empty && !each(in))
                    return true;
            }
        }
        return true;
    }

private:
    enum class State { Busy, Done, Failed };
    struct Entry {
        State state = State::Failed;
        std::string text;
    };

    // Array and data-table formulas compute otherwise than their text reads.
    static bool computable(const Cell& cell) {
        for (const auto& [name, value] : cell.x->fattrs)
            if (name == "t" && value != "normal")
                return false;
        return !cell.x->formula.empty();
    }

    int find(const std::string& name) const {
        const QString wanted = fromUtf8(name);
        for (size_t i = 0; i < m_sheets.size(); ++i)
            if (m_sheets[i].name.compare(wanted, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }

    CellInput input(int sheet, int row, const Cell& c) const {
        CellInput in;
        if (c.hasFormula()) {
            const std::string* v = const_cast<Values*>(this)->value(sheet, row, c);
            in.kind = v ? CellInput::Number : CellInput::Unknown;
            if (v)
                in.number = *v;
            return in;
        }
        switch (c.kind) {
        case CellKind::Blank:
            in.kind = CellInput::Empty;
            break;
        case CellKind::Number:
            in.kind = CellInput::Number;
            in.number = c.v;
            break;
        case CellKind::Shared:
        case CellKind::Inline:
        case CellKind::RichInline:
        case CellKind::Str:
            in.kind = CellInput::Text;
            break;
        case CellKind::Bool:
            in.kind = CellInput::Bool;
            in.number = c.v == "1" || c.v == "true" ? "1" : "0";
            break;
        case CellKind::Error:
        case CellKind::Date:
            in.kind = CellInput::Unknown;
            break;
        }
        return in;
    }

    static constexpr int kMaxDepth = 200;
    const std::vector<NamedSheet>& m_sheets;
    std::unordered_map<uint64_t, Entry> m_memo;
    int m_current = 0;
    int m_depth = 0;
};

}  // namespace

std::vector<bool> storeFormulaValues(const std::vector<NamedSheet>& sheets) {
    Values values(sheets);
    // First every value, with the cells as they are; then the cells get them. Rows are taken top
    // down, so a chain of formulas each reading the one above computes without going deep.
    std::vector<std::vector<std::pair<Cell*, std::optional<std::string>>>> results(sheets.size());
    for (size_t s = 0; s < sheets.size(); ++s)
        for (Row& row : sheets[s].model->rows)
            for (Cell& cell : row.cells)
                if (cell.hasFormula()) {
                    const std::string* v = values.value(int(s), row.r, cell);
                    results[s].emplace_back(&cell, v ? std::optional<std::string>(*v) : std::nullopt);
                }
    std::vector<bool> changed(sheets.size(), false);
    for (size_t s = 0; s < sheets.size(); ++s)
        for (auto& [cell, v] : results[s]) {
            const CellKind kind = v ? CellKind::Number : CellKind::Blank;
            const std::string text = v ? *v : std::string();
            if (cell->kind == kind && cell->v == text)
                continue;
            cell->kind = kind;
            cell->v = text;
            cell->preserve = false;
            changed[s] = true;
        }
    return changed;
}

}  // namespace wb::detail
