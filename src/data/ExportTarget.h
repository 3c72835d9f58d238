#pragma once
// Where the file of an export may go. The data folder and the books' folder NDI hold the tables the
// program keeps, their backups and the names it takes for tables still to be made: an export
// written there could replace a live table (the consolidated changes even offer the change table's
// own name) or leave a file the program later takes for one of its own. So the file the user chose
// for an export is refused there, before anything is written, whatever its name.

#include "platform/text/UserError.h"

#include <QString>

#include <stdexcept>

class ExportTargetError : public std::runtime_error, public text::UserError {
public:
    explicit ExportTargetError(const QString& message);
    QString userMessage() const override { return m_message; }

private:
    QString m_message;
};

// Throws ExportTargetError, naming the file, when `target` lies in the data folder or in NDI,
// however the path is spelled (letter case, symbolic links, "." and "..").
void checkExportTarget(const QString& target);

// The file chosen in an export's save dialog, put into the account's folder: the folder the user
// chose stands for the medium, so the file goes to <chosen folder>/<account>/<its name>, or
// straight into the chosen folder when that already bears the account's name.
QString accountTarget(const QString& chosen, const QString& account);
