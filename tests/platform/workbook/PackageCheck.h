#pragma once
// Looks at a written workbook package the way a spreadsheet program would before opening it, with
// libzip and pugixml directly (not through the workbook layer under test). problems() lists what
// would make the program refuse or repair the file; an empty list means none was found.

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <map>

namespace pkgcheck {

// `strict`: local and central headers must agree, as they do in what libzip writes (archives made
// with data descriptors, as cmake's own zip writer makes them, do not pass).
inline std::map<QString, QByteArray> readZip(const QString& path, QString* error = nullptr, bool strict = true) {
    std::map<QString, QByteArray> parts;
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | (strict ? ZIP_CHECKCONS : 0), &err);
    if (!za) {
        if (error)
            *error = QStringLiteral("not a zip archive");
        return parts;
    }
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0)
            continue;
        QByteArray bytes(qsizetype(st.size), '\0');
        zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
        const zip_int64_t got = f ? zip_fread(f, bytes.data(), st.size) : -1;
        if (f)
            zip_fclose(f);
        if (got != zip_int64_t(st.size) && error)
            *error = QStringLiteral("entry %1 cannot be read").arg(QString::fromUtf8(st.name));
        parts[QString::fromUtf8(st.name)] = bytes;
    }
    zip_close(za);
    return parts;
}

inline std::string_view local(const char* name) {
    std::string_view n(name);
    const size_t c = n.find(':');
    return c == std::string_view::npos ? n : n.substr(c + 1);
}

inline QString resolve(const QString& source, const QString& target) {
    QString t = QUrl::fromPercentEncoding(target.toUtf8());
    const qsizetype slash = source.lastIndexOf(u'/');
    QString path = t.startsWith(u'/') ? t.mid(1) : source.left(slash + 1) + t;
    QStringList out;
    for (const QString& s : path.split(u'/')) {
        if (s.isEmpty() || s == u".")
            continue;
        if (s == u"..") {
            if (!out.isEmpty())
                out.removeLast();
        } else {
            out << s;
        }
    }
    return out.join(u'/');
}

// "B12" -> row 12, column 2.
inline bool cellPos(const char* ref, int& row, int& col) {
    col = 0;
    row = 0;
    const char* p = ref;
    while (*p >= 'A' && *p <= 'Z')
        col = col * 26 + (*p++ - 'A' + 1);
    while (*p >= '0' && *p <= '9')
        row = row * 10 + (*p++ - '0');
    return *p == 0 && row > 0 && col > 0;
}

inline QStringList problems(const QString& path) {
    QStringList out;
    QString error;
    const std::map<QString, QByteArray> parts = readZip(path, &error);
    if (!error.isEmpty())
        return {error};
    std::map<QString, QString> lower;  // lower-case name -> name
    for (const auto& [name, bytes] : parts)
        lower[name.toLower()] = name;
    auto has = [&](const QString& name) { return lower.count(name.toLower()) > 0; };

    std::map<QString, pugi::xml_document> docs;
    for (const auto& [name, bytes] : parts) {
        if (!name.endsWith(QLatin1String(".xml")) && !name.endsWith(QLatin1String(".rels")))
            continue;
        pugi::xml_document& doc = docs[name];
        const pugi::xml_parse_result r = doc.load_buffer(bytes.constData(), size_t(bytes.size()));
        if (!r)
            out << QStringLiteral("%1 is not well-formed: %2").arg(name, QString::fromLatin1(r.description()));
    }
    if (!docs.count(QStringLiteral("[Content_Types].xml")))
        return out << QStringLiteral("no [Content_Types].xml");

    // Content types: every part has one, every override names a part.
    const pugi::xml_node types = docs[QStringLiteral("[Content_Types].xml")].document_element();
    std::map<QString, QString> overrides, defaults;
    for (pugi::xml_node n : types.children()) {
        if (local(n.name()) == "Override")
            overrides[QString::fromUtf8(n.attribute("PartName").value()).mid(1).toLower()] = QString::fromUtf8(n.attribute("ContentType").value());
        else if (local(n.name()) == "Default")
            defaults[QString::fromUtf8(n.attribute("Extension").value()).toLower()] = QString::fromUtf8(n.attribute("ContentType").value());
    }
    for (const auto& [name, type] : overrides)
        if (!has(name))
            out << QStringLiteral("content type override for a missing part /%1").arg(name);
    for (const auto& [name, bytes] : parts) {
        if (name == u"[Content_Types].xml" || name.endsWith(u'/'))
            continue;
        if (!overrides.count(name.toLower()) && !defaults.count(QFileInfo(name).suffix().toLower()))
            out << QStringLiteral("part %1 has no content type").arg(name);
    }
    for (const auto& [name, type] : overrides)
        if (type.contains(QLatin1String("calcChain")))
            out << QStringLiteral("a calculation chain content type remains");

    // Relationships: every internal target exists; none to a calculation chain.
    QString workbook;
    for (const auto& [name, doc] : docs) {
        if (!name.endsWith(QLatin1String(".rels")))
            continue;
        const QString dir = name.left(name.lastIndexOf(QLatin1String("_rels/")));
        const QString source = dir + QFileInfo(name).completeBaseName();
        for (pugi::xml_node r : doc.document_element().children()) {
            if (r.type() != pugi::node_element)
                continue;  // stray text is not a relationship
            const QString type = QString::fromUtf8(r.attribute("Type").value());
            if (type.endsWith(QLatin1String("/calcChain")))
                out << QStringLiteral("a relationship to a calculation chain remains in %1").arg(name);
            if (QString::fromUtf8(r.attribute("TargetMode").value()) == u"External")
                continue;
            const QString target = resolve(name == u"_rels/.rels" ? QString() : source, QString::fromUtf8(r.attribute("Target").value()));
            if (!has(target))
                out << QStringLiteral("%1 points at missing part %2").arg(name, target);
            if (name == u"_rels/.rels" && type.endsWith(QLatin1String("/officeDocument")))
                workbook = target;
        }
    }
    for (const auto& [name, bytes] : parts)
        if (name.contains(QLatin1String("calcChain"), Qt::CaseInsensitive))
            out << QStringLiteral("part %1 remains").arg(name);
    if (workbook.isEmpty())
        return out << QStringLiteral("no workbook part");
    if (overrides[workbook.toLower()] != u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml")
        out << QStringLiteral("the workbook's content type is %1").arg(overrides[workbook.toLower()]);
    const pugi::xml_node book = docs[lower[workbook.toLower()]].document_element();
    pugi::xml_node calc;
    for (pugi::xml_node n : book.children())
        if (local(n.name()) == "calcPr")
            calc = n;
    const std::string_view full(calc.attribute("fullCalcOnLoad").value());
    if (full != "1" && full != "true")
        out << QStringLiteral("full recalculation on load is not set");

    // Worksheets: rows ascending and unique, cells in column order within their row, merges disjoint.
    for (const auto& [name, type] : overrides) {
        if (!type.endsWith(QLatin1String("worksheet+xml")) || !has(name))
            continue;
        const pugi::xml_node ws = docs[lower[name]].document_element();
        for (pugi::xml_node part : ws.children()) {
            if (local(part.name()) == "sheetData") {
                int prevRow = 0;
                for (pugi::xml_node r : part.children()) {
                    const int rn = r.attribute("r").as_int();
                    if (rn <= prevRow)
                        out << QStringLiteral("%1: row %2 after row %3").arg(name).arg(rn).arg(prevRow);
                    prevRow = rn;
                    int prevCol = 0;
                    for (pugi::xml_node c : r.children()) {
                        int row = 0, col = 0;
                        if (!cellPos(c.attribute("r").value(), row, col) || row != rn)
                            out << QStringLiteral("%1: cell %2 in row %3").arg(name, QString::fromUtf8(c.attribute("r").value())).arg(rn);
                        if (col <= prevCol)
                            out << QStringLiteral("%1: cell %2 out of column order").arg(name, QString::fromUtf8(c.attribute("r").value()));
                        prevCol = col;
                    }
                }
            }
            if (local(part.name()) == "mergeCells") {
                struct A { int r1, c1, r2, c2; };
                std::vector<A> areas;
                for (pugi::xml_node m : part.children()) {
                    const QString ref = QString::fromUtf8(m.attribute("ref").value());
                    const QStringList ends = ref.split(u':');
                    A a{};
                    if (ends.size() != 2 || !cellPos(ends[0].toLatin1().constData(), a.r1, a.c1) ||
                        !cellPos(ends[1].toLatin1().constData(), a.r2, a.c2)) {
                        out << QStringLiteral("%1: bad merged range %2").arg(name, ref);
                        continue;
                    }
                    for (const A& b : areas)
                        if (a.r1 <= b.r2 && b.r1 <= a.r2 && a.c1 <= b.c2 && b.c1 <= a.c2)
                            out << QStringLiteral("%1: merged range %2 overlaps another").arg(name, ref);
                    areas.push_back(a);
                }
                if (part.attribute("count") && part.attribute("count").as_int() != int(areas.size()))
                    out << QStringLiteral("%1: mergeCells count is wrong").arg(name);
            }
        }
    }
    return out;
}

}  // namespace pkgcheck
