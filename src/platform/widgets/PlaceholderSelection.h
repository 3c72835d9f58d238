#pragma once
// A field that holds the placeholder of a value never given ("<невизначено>") has it selected whole
// whenever the field gets the focus: as the window opens, by Tab or Enter, by a click, or when a
// check sends the focus back. Typing then replaces the placeholder instead of going on after it.
// A field that holds anything else behaves as usual (a click puts the cursor where it was made).
//
//     PlaceholderSelection::install(this, kUndefined);

#include <QObject>
#include <QPointer>
#include <QString>

class QLineEdit;
class QWidget;

class PlaceholderSelection : public QObject {
    Q_OBJECT
public:
    // Turns the rule on for every line field and editable drop-down list of `window`, those added
    // later included (the returned object belongs to the window).
    static PlaceholderSelection* install(QWidget* window, const QString& placeholder);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PlaceholderSelection(QWidget* window, const QString& placeholder);
    bool holds(const QLineEdit* edit) const;

    QString m_placeholder;
    QPointer<QLineEdit> m_clicked;  // the field a press of the mouse gave the focus to
};
