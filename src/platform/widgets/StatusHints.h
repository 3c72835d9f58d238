#pragma once
// A window's status bar (or a label standing for one of its panels) shows the hint of the control
// under the mouse: its status tip, else its tool tip, else that of the nearest enclosing widget
// that has one. Over a control without any hint the text is empty.

#include <QObject>
#include <QString>

#include <functional>

class QLabel;
class QStatusBar;
class QWidget;

class StatusHints : public QObject {
    Q_OBJECT
public:
    // The returned object belongs to the window.
    static StatusHints* attach(QWidget* window, QStatusBar* bar);
    static StatusHints* attach(QWidget* window, QLabel* label);

    static QString hintOf(const QWidget* widget);
    // A caption as a hint shows it: without the marks of its keyboard mnemonic ("&Вилучити" is
    // "Вилучити"; "&&" stands for one "&").
    static QString withoutMnemonic(const QString& caption);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    StatusHints(QWidget* window, std::function<void(const QString&)> show);

    std::function<void(const QString&)> m_show;
};
