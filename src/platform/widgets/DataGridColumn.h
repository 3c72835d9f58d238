#pragma once
// What a DataGrid column shows and how its cells are edited.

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
    // StateImage: the image for each value of the field; other values show nothing.
    QHash<qint64, QIcon> images;
    // The check of an edited cell. It runs with the edited row current in the table, still holding
    // its old values, and gets the typed value already converted to the field's type (NULL for an
    // empty entry). It may replace the value. A non-empty result refuses the value with that
    // message; so does an exception (its text), and ia::SilentAbort refuses without a message.
    std::function<QString(int row, QVariant& value)> validate;
    // A "…" button in the cell's editor; the handler picks and writes whatever it needs.
    std::function<void(int row)> picker;
};

// A caption over a run of adjacent columns.
struct GridBand {
    QString caption;
    int firstColumn = 0;
    int columnCount = 1;
};
