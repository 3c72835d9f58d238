// Workbook templates are files a user can replace or edit: whatever the sheet and workbook parts
// hold, a template either opens or gives WorkbookError, and one that opens can have a cell edited,
// be saved and be opened again. A saved workbook that our own reader refuses would be one the
// user's spreadsheet program refuses too, so that ends the run as a crash.
//
// The input is the sheet part's XML; after a zero byte, the workbook part's XML follows (without
// one, a workbook of one sheet and two names is used). The other parts are fixed.

#include "platform/workbook/Workbook.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QVariant>

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Kept in plain storage: the exit handler that removes the files runs after static objects are gone.
char g_in[4096];
char g_out[4096];

// Each part that the package holds is covered here, the two .rels parts by their extension and the
// others by an override. The workbook is declared as a template, which matches the .xltx name of
// the input file.
const char* const kTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
    R"(<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>)"
    R"(<Override PartName="/xl/calcChain.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"/>)"
    R"(</Types>)";
const char* const kRootRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";
// The ids rId1 and rId2 are what the r:id attributes of the sheets refer to, so a workbook part
// taken from the input reaches the two sheets only through these ids. Targets are relative to the
// xl folder.
const char* const kBookRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet2.xml"/>)"
    R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
    R"(<Relationship Id="rId5" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain" Target="calcChain.xml"/>)"
    R"(</Relationships>)";
// One name is local to the first sheet (localSheetId counts from 0) and the other belongs to the
// whole workbook. Both point into the sheet that comes from the input, so the cells they name may
// not exist there.
const char* const kBook =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="Звіт" sheetId="1" r:id="rId1"/><sheet name="Інше" sheetId="2" r:id="rId2"/></sheets>)"
    R"(<definedNames><definedName name="Data" localSheetId="0">Звіт!$A$3:$C$4</definedName>)"
    R"(<definedName name="Total">Звіт!$C$5</definedName></definedNames><calcPr calcId="145621"/></workbook>)";
// The formula refers to a cell of the sheet under test, so the package also holds a reference
// across sheets.
const char* const kOtherSheet =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<sheetData><row r="1"><c r="A1"><f>Звіт!C5</f><v>0</v></c></row></sheetData></worksheet>)";
// There are two cell formats: s="0" is general and s="1" uses the built-in date format 14. A sheet
// from the input that gives s="2" or more points past the end of the list.
const char* const kStyles =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<numFmts count="1"><numFmt numFmtId="164" formatCode="#,##0.00"/></numFmts>)"
    R"(<fonts count="1"><font><sz val="10"/><name val="Arial"/></font></fonts>)"
    R"(<fills count="1"><fill><patternFill patternType="none"/></fill></fills>)"
    R"(<borders count="1"><border/></borders><cellStyleXfs count="1"><xf/></cellStyleXfs>)"
    R"(<cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="14" applyNumberFormat="1"/></cellXfs></styleSheet>)";
// String 0 is plain text and string 1 is split into two formatted runs that read as one word. An
// index of 2 or more in the input's sheet has no string.
const char* const kShared =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="2" uniqueCount="2">)"
    R"(<si><t>Номер</t></si><si><r><t>Су</t></r><r><t>ма</t></r></si></sst>)";
// The chain lists C5 of the first sheet whether or not the input's sheet has a formula there, so
// the two can disagree.
const char* const kChain =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<calcChain xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><c r="C5" i="1"/></calcChain>)";

// Returns the path and leaves an encoded copy in keep for the exit handler. The buffer must hold
// 4096 bytes, as both globals do. The process number keeps fuzzers running side by side apart:
// process 1234 with "in.xltx" gives fuzz_workbook_1234_in.xltx.
QString scratch(char* keep, const char* stem) {
    const QString p = QDir::tempPath() + QStringLiteral("/fuzz_workbook_%1_%2").arg(qint64(::getpid())).arg(QString::fromLatin1(stem));
    std::snprintf(keep, 4096, "%s", QFile::encodeName(p).constData());
    return p;
}

bool writePackage(const QString& path, const std::map<std::string, std::string>& parts) {
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za)
        return false;
    for (const auto& [name, bytes] : parts) {
        // The last argument, 0, leaves the buffer with the caller. libzip reads it only when the
        // archive is closed, so parts must stay alive and unchanged until then.
        zip_source_t* src = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
        if (!src || zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8) < 0) {
            // A source passes to the archive only when it is added successfully; after a failure
            // it still has to be freed here.
            zip_source_free(src);
            zip_discard(za);
            return false;
        }
    }
    // The adds above only queue the parts. The file is written by this call, so its result decides
    // whether there is a package to open.
    return zip_close(za) == 0;
}

// Aborting is what makes the fuzzer keep the input as a crash; returning would count the run as
// passed.
[[noreturn]] void broken(const char* step, const wb::WorkbookError& e) {
    std::fprintf(stderr, "a template that opened failed at %s: %s\n", step, e.what());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString in = scratch(g_in, "in.xltx");
    static const QString out = scratch(g_out, "out.xlsx");
    // A static initialiser runs once per process, so the handler is registered once and not for
    // each input. atexit takes a plain function without captures, hence the global path buffers.
    static const bool cleanup = [] {
        std::atexit([] {
            ::unlink(g_in);
            ::unlink(g_out);
        });
        return true;
    }();
    (void)cleanup;

    const char* bytes = reinterpret_cast<const char*>(data);
    // Only the first zero byte divides the input; later ones stay in the workbook part. With 5
    // bytes and the zero at offset 2, the sheet gets 2 bytes and the workbook 5 - 2 - 1 = 2.
    const char* zero = static_cast<const char*>(std::memchr(bytes, 0, size));
    const std::string sheet(bytes, zero ? size_t(zero - bytes) : size);
    // A zero as the last byte gives an empty workbook part, not the default one.
    const std::string book = zero ? std::string(zero + 1, size - size_t(zero - bytes) - 1) : std::string(kBook);
    const std::map<std::string, std::string> parts = {
        {"[Content_Types].xml", kTypes},       {"_rels/.rels", kRootRels},
        {"xl/workbook.xml", book},             {"xl/_rels/workbook.xml.rels", kBookRels},
        {"xl/worksheets/sheet1.xml", sheet},   {"xl/worksheets/sheet2.xml", kOtherSheet},
        {"xl/styles.xml", kStyles},            {"xl/sharedStrings.xml", kShared},
        {"xl/calcChain.xml", kChain},
    };
    // A package that could not be written says nothing about the reader, so the input is passed
    // over.
    if (!writePackage(in, parts))
        return 0;

    std::unique_ptr<wb::Workbook> w;
    try {
        // Refusing the template with WorkbookError is a proper outcome. An exception of another
        // type is not caught and ends the run.
        w = wb::Workbook::open(in);
    } catch (const wb::WorkbookError&) {
        return 0;
    }
    // What a report reads of a template: names, the used range and its cells.
    for (const wb::DefinedName& n : w->names())
        (void)w->resolveArea(n.formula);
    // These reads stand outside a try block, so an exception from them ends the run as well.
    const wb::Area used = w->usedRange(0);
    // One distant cell can make the used range huge, so at most 51 rows and 21 columns are read,
    // counted from its first corner. A range of rows 3 to 1000 stops at row 53.
    for (int r = used.row1; r <= std::min(used.row2, used.row1 + 50); ++r)
        for (int c = used.col1; c <= std::min(used.col2, used.col1 + 20); ++c) {
            (void)w->cellValue(0, r, c);
            (void)w->cellFormula(0, r, c);
            (void)w->numberFormat(0, r, c);
        }
    (void)w->centerHeader(0);

    // Edit one cell, save, open again: nothing of this may fail for a template that opened.
    try {
        // The text holds characters that XML must escape, and _x0041_, which spreadsheet files use
        // as an escape for the letter A. It has to come back literally, not as "A".
        w->setCellValue(0, 1, 1, QStringLiteral("змінено <&> \"_x0041_\""));
    } catch (const wb::WorkbookError& e) {
        broken("the edit", e);
    }
    try {
        w->save(out);
    } catch (const wb::WorkbookError& e) {
        broken("the save", e);
    }
    try {
        auto again = wb::Workbook::open(out);
        // Text that was altered raises no exception, so this case is compared, reported and
        // aborted here without broken().
        if (again->cellText(0, 1, 1) != QStringLiteral("змінено <&> \"_x0041_\"")) {
            std::fprintf(stderr, "the edited cell reads back as \"%s\"\n", again->cellText(0, 1, 1).toUtf8().constData());
            std::abort();
        }
    } catch (const wb::WorkbookError& e) {
        broken("opening the saved workbook", e);
    }
    return 0;
}
