#pragma once
// Errors that reach a user's box. An exception of the lower layers (table files, SQL, workbooks,
// settings files) keeps its technical text in what() for logs and tests, and also says in
// Ukrainian, in words a user can follow, which file or folder is concerned and what is wrong with
// it: never SQL text or a library's English message.

#include <QString>

#include <exception>

namespace text {

class UserError {
public:
    virtual ~UserError() = default;
    // The Ukrainian text for the user's box.
    virtual QString userMessage() const = 0;
    // Whether the fault is that a file could not be written (no space, a quota, an I/O error, no
    // permission): nothing is wrong with what was to be written, so a caller whose own words for a
    // failure speak of bad data shows this text instead.
    virtual bool isWriteFailure() const { return false; }
};

// What a box says for a fault whose own text is not meant for a user.
inline QString internalFaultText() { return QStringLiteral("Не вдалося виконати дію: внутрішня помилка програми."); }

// The text a box shows for any exception: the Ukrainian text of a UserError, else what() (the
// program's own exceptions carry their Ukrainian texts there). A text without a single Cyrillic
// letter came from a library or a layer below the windows (English, or technical), so the box
// says that the action failed instead.
inline QString userMessageOf(const std::exception& e) {
    if (const auto* u = dynamic_cast<const UserError*>(&e))
        return u->userMessage();
    const QString text = QString::fromUtf8(e.what());
    for (const QChar c : text)
        if (c.script() == QChar::Script_Cyrillic)
            return text;
    return internalFaultText();
}

// Whether `e` is a UserError that could not write a file (UserError::isWriteFailure).
inline bool isWriteFailure(const std::exception& e) {
    const auto* u = dynamic_cast<const UserError*>(&e);
    return u && u->isWriteFailure();
}

// The text of a failure for which the caller has words of its own (`own`, "помилкова структура"
// of an import): those, unless a file could not be written, which a full disk is told as.
inline QString failureTextOf(const std::exception& e, const QString& own) {
    return isWriteFailure(e) ? userMessageOf(e) : own;
}

}  // namespace text
