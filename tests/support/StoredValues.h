#pragma once
// A written workbook read as the programs that never compute a formula read it (viewers, scripts,
// a spreadsheet program that keeps the stored values): straight from the package's sheet XML with
// libzip and pugixml, not through the workbook layer. What a formula cell shows there is its <v>.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>
#include <zip.h>

#include <cmath>
#include <map>
#include <optional>
#include <string_view>

namespace stored {

struct Cell {
    QString formula;             // without "="; empty for a plain cell
    std::optional<QString> value;  // the stored value, shared strings resolved; none when absent
    bool number = false;         // the stored value is a number
};

// Cells by position ("C12" -> row 12, column 3).
using Sheet = std::map<std::pair<int, int>, Cell>;

inline std::map<QString, QByteArray> parts(const QString& path) {
    std::map<QString, QByteArray> out;
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!za)
        return out;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0)
            continue;
        QByteArray bytes(qsizetype(st.size), '\0');
        if (zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0)) {
            zip_fread(f, bytes.data(), st.size);
            zip_fclose(f);
        }
        out[QString::fromUtf8(st.name)] = bytes;
    }
    zip_close(za);
    return out;
}

inline std::string_view local(const char* name) {
    std::string_view n(name);
    const size_t c = n.find(':');
    return c == std::string_view::npos ? n : n.substr(c + 1);
}

inline pugi::xml_node child(const pugi::xml_node& node, std::string_view name) {
    for (pugi::xml_node k = node.first_child(); k; k = k.next_sibling())
        if (local(k.name()) == name)
            return k;
    return {};
}

inline std::pair<int, int> position(std::string_view ref) {
    int col = 0;
    size_t i = 0;
    for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z'; ++i)
        col = col * 26 + (ref[i] - 'A' + 1);
    return {QByteArray(ref.data() + i, qsizetype(ref.size() - i)).toInt(), col};
}

// Every sheet of the workbook by name (the template's parts are laid out as the program's
// templates lay them: xl/workbook.xml, its relationships in xl/_rels).
inline std::map<QString, Sheet> read(const QString& path) {
    std::map<QString, Sheet> out;
    const std::map<QString, QByteArray> p = parts(path);
    auto doc = [&](const QString& name, pugi::xml_document& d) {
        const auto it = p.find(name);
        return it != p.end() && d.load_buffer(it->second.constData(), size_t(it->second.size()),
                                              pugi::parse_default | pugi::parse_ws_pcdata);
    };
    QStringList shared;
    pugi::xml_document sst;
    if (doc(QStringLiteral("xl/sharedStrings.xml"), sst))
        for (pugi::xml_node si = sst.document_element().first_child(); si; si = si.next_sibling()) {
            QString text;
            for (pugi::xpath_node t : si.select_nodes(".//*[local-name()='t']"))
                text += QString::fromUtf8(t.node().child_value());
            shared << text;
        }
    pugi::xml_document book, rels;
    if (!doc(QStringLiteral("xl/workbook.xml"), book) || !doc(QStringLiteral("xl/_rels/workbook.xml.rels"), rels))
        return out;
    std::map<QString, QString> targets;
    for (pugi::xml_node r = rels.document_element().first_child(); r; r = r.next_sibling())
        targets[QString::fromUtf8(r.attribute("Id").value())] = QString::fromUtf8(r.attribute("Target").value());
    for (pugi::xml_node s = child(child(book.document_element(), "sheets"), "sheet"); s; s = s.next_sibling()) {
        QString target = targets[QString::fromUtf8(s.attribute("r:id").value())];
        target = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
        pugi::xml_document part;
        if (!doc(target, part))
            continue;
        Sheet& sheet = out[QString::fromUtf8(s.attribute("name").value())];
        for (pugi::xml_node r = child(child(part.document_element(), "sheetData"), "row"); r; r = r.next_sibling())
            for (pugi::xml_node c = child(r, "c"); c; c = c.next_sibling()) {
                Cell cell;
                cell.formula = QString::fromUtf8(child(c, "f").child_value());
                const std::string_view type = c.attribute("t").value();
                if (pugi::xml_node v = child(c, "v")) {
                    const QString text = QString::fromUtf8(v.child_value());
                    cell.value = type == "s" ? shared.value(text.toInt()) : text;
                    cell.number = type.empty() || type == "n";
                } else if (pugi::xml_node is = child(c, "is")) {
                    QString text;
                    for (pugi::xpath_node t : is.select_nodes(".//*[local-name()='t']"))
                        text += QString::fromUtf8(t.node().child_value());
                    cell.value = text;
                }
                sheet[position(c.attribute("r").value())] = cell;
            }
    }
    return out;
}

// What each formula cell of the sheet shows, by its cell name ("H6" -> "163777"); "(none)" when it
// stores no value.
inline std::map<QString, QString> formulaValues(const Sheet& sheet) {
    std::map<QString, QString> out;
    for (const auto& [at, cell] : sheet) {
        if (cell.formula.isEmpty())
            continue;
        QString name;
        for (int col = at.second; col > 0; col = (col - 1) / 26)
            name.prepend(QChar(u'A' + (col - 1) % 26));
        out[name + QString::number(at.first)] = cell.value.value_or(QStringLiteral("(none)"));
    }
    return out;
}

// The formula cells "SUM(<area>)" of every sheet whose stored value is not the sum of the numbers
// stored in the area, each as "<sheet>!<cell>: <formula> shows <value>, the cells sum to <sum>".
inline QStringList wrongTotals(const QString& path) {
    QStringList out;
    for (const auto& [name, sheet] : read(path)) {
        const std::map<QString, QString> shown = formulaValues(sheet);
        for (const auto& [at, cell] : sheet) {
            if (cell.formula.isEmpty())
                continue;
            QString where;
            for (int col = at.second; col > 0; col = (col - 1) / 26)
                where.prepend(QChar(u'A' + (col - 1) % 26));
            where += QString::number(at.first);
            const QString f = cell.formula;
            const qsizetype colon = f.indexOf(u':');
            if (!f.startsWith(QLatin1String("SUM(")) || !f.endsWith(u')') || colon < 0) {
                out << QStringLiteral("%1!%2: %3 is not a sum of one area").arg(name, where, f);
                continue;
            }
            const auto from = position(f.mid(4, colon - 4).remove(u'$').toStdString());
            const auto to = position(f.mid(colon + 1, f.size() - colon - 2).remove(u'$').toStdString());
            double sum = 0;
            for (const auto& [p, c] : sheet)
                if (p.first >= from.first && p.first <= to.first && p.second >= from.second && p.second <= to.second &&
                    c.number && c.value)
                    sum += c.value->toDouble();
            const bool right = cell.number && cell.value && std::fabs(cell.value->toDouble() - sum) < 0.005;
            if (!right)
                out << QStringLiteral("%1!%2: %3 shows %4, the cells sum to %5")
                           .arg(name, where, f, shown.at(where), QString::number(sum, 'f', 2));
        }
    }
    return out;
}

}  // namespace stored
