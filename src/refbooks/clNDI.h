#pragma once
// Update of reference books: a new edition of a book on a medium is opened, looked at, and copied
// over the book of the same name in NDI.
//
// The file is read through a read-only connection on its own folder, named through the table-name
// helper, so nothing of its name becomes statement text. Only a file that loaded can be written;
// it replaces the book of that name in any letter case by a copy written beside it and renamed
// into place, so a failed copy leaves the old book whole.

#include "platform/dbf/DbfFile.h"
#include "platform/memdata/MemTable.h"

#include <QDialog>
#include <QString>
#include <QVector>

class DataGrid;
class QLabel;
class QToolButton;

class TfrmNDI : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNDI(QWidget* parent = nullptr);
    ~TfrmNDI() override;

    static const QString kFilter;
    static const QString kLoadError;

    // "Файли DBF": choose a file and load it.
    void Action1Execute();
    // Loads the file at `path` (what the open dialog gave); false when it could not be read.
    bool loadFile(const QString& path);
    // "Запис": copy the loaded file into NDI and reload the caches read from the book it replaced.
    void Action4Execute();
    // Installs the file `source` as the book of its name in `ndiDir`: refused by checkBook before
    // anything is written; else written beside the book (its text in the books' own Windows code
    // page when byte 29 says DOS, and marked so), renamed into place under the book's lock, the
    // replaced book kept beside it as <name>.bak.
    static QString installBook(const QString& source, const QString& ndiDir);
    // The same for a file checkBook has passed, `wanted` being what it returned.
    // Returns what the user is to be told beside the success: an old book that did not read was
    // kept as found and its backup left as it was (empty otherwise).
    static QString installCheckedBook(const QString& source, const QString& ndiDir, const QVector<dbf::Field>& wanted);
    // Refuses (dbf::DbfError, its user text saying why) a file that is not whole, whose columns are
    // not those of the book it would replace, or that holds no live record (the book would be
    // emptied). Returns the columns the book must have (none for a name that is no book).
    static QVector<dbf::Field> checkBook(const QString& source, const QString& ndiDir);
    // "Вихід".
    void Action3Execute();

    // A grid column set from the file's field names.
    struct MappedColumn {
        QString slot;     // dxDBGridMaskColumn1, ...
        QString field;    // the file's field, as the file names it
        QString caption;
        int width = 0;    // 0: as it was
    };
    QVector<MappedColumn> mappedColumns() const { return m_mapped; }
    static QVector<MappedColumn> mapColumns(const QStringList& fieldNames);

    const QString& fileName() const { return m_name; }
    const QString& fileFolder() const { return m_folder; }
    bool isLoaded() const { return m_loaded; }

    MemTable dxMemNDI;
    DataGrid* dxDBGrid1;
    QLabel* Panel1;
    QToolButton* ToolButton2;
    QToolButton* ToolButton3;
    QToolButton* ToolButton8;

private:
    QString m_name;
    QString m_folder;  // with its trailing separator
    bool m_loaded = false;
    QVector<MappedColumn> m_mapped;
};

void ShowNDI();
