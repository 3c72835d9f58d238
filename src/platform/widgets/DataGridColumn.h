#pragma once
// What a DataGrid column shows and how its cells are edited.

#include "platform/text/Currency.h"

#include <QHash>
#include <QIcon>
#include <QString>
#include <QVariant>

#include <functional>

struct GridColumn {
    enum Kind { Text, Integer, Money, Date, StateImage };

    QString field;      // the MemTable column, by name (any case)
    QString caption;    // empty: the field's name
    int width = 80;
    Kind kind = Text;
    Qt::Alignment alignment = {};  // none: numbers right, images centred, the rest left
    // Money and integer cells: a mask of their own (",0.000;-,0.000"). Money cells without one
    // follow the grid's money format; integer cells without one show plain digits.
    QString format;
    bool readOnly = false;
    bool sortable = true;
    bool filterable = true;
    bool footerSum = false;
    // The footer's own format, where the sum wants another than its cells: a mask, or a mask
    // chosen for each sum (kopecks only when the sum has them, say). The function wins over the
    // mask; without either the footer takes the cells' format. Cells never take the footer's.
    QString footerFormat;
    std::function<QString(Currency sum)> footerFormatOf;
    // What an empty cell (NULL, or an empty text) shows, e.g. "0". The editor still opens empty.
    QString emptyText;
    // A classification code kept as a number: shown and edited at its book's width, the leading
    // zeros the number lost put back ("0611021" at 7; text::codeText). 0: the value as it is.
    int codeWidth = 0;
    // The most the cell's editor takes where the column allows less than its field holds: text in
    // characters, a number as the width of a stored dBase number (sign, digits and point). 0 leaves
    // it to the field's size; when both give a limit, the smaller wins.
    int maxLength = 0;
    // StateImage: the image for each value of the field; other values show nothing.
    QHash<qint64, QIcon> images;
    // The check of an edited cell. It runs with the edited row current in the table, still holding
    // its old values, and gets the typed value already converted to the field's type (NULL for an
    // empty entry). It may replace the value. A non-empty result refuses the value with that
    // message; so does an exception (its text), and ia::SilentAbort refuses without a message.
    std::function<QString(int row, QVariant& value)> validate;
    // A "…" button in the cell's editor; the handler picks and writes whatever it needs.
    std::function<void(int row)> picker;
    // A text column whose table keeps its letters otherwise than the screen shows them: `shown`
    // gives what the cell and its editor show for a stored text, `stored` what is kept for a typed
    // one (the check then gets it). Either may be left empty: the text as it is.
    std::function<QString(const QString&)> shown;
    std::function<QString(const QString&)> stored;
};

// A caption over a run of adjacent columns.
struct GridBand {
    QString caption;
    int firstColumn = 0;
    int columnCount = 1;
};
