#pragma once
// What the widget tests share: a small stand-in for the user that records the boxes and answers
// the folder chooser, and keys sent the way the window system would send them.

#include "platform/interaction/Interaction.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStringList>
#include <QWidget>

// Shows `window` and makes it the active one, so that focus moves send their events.
inline bool activate(QWidget* window) {
    window->show();
    QApplication::setActiveWindow(window);
    QCoreApplication::processEvents();
    return QApplication::activeWindow() == window;
}

// Lets queued work (deferred field checks) run.
inline void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

inline void press(QWidget* target, int key, const QString& text = {},
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &up);
}

// Types `text` into `target`, one key at a time.
inline void type(QWidget* target, const QString& text) {
    for (QChar c : text)
        press(target, c.toUpper().unicode(), QString(c));
}

inline void pressTab(QWidget* from) { press(from, Qt::Key_Tab, QStringLiteral("\t")); }
inline void pressEnter(QWidget* from) { press(from, Qt::Key_Return, QStringLiteral("\r")); }

class RecordingUi : public ia::Interaction {
public:
    RecordingUi() { ia::setUi(this); }
    ~RecordingUi() override { ia::setUi(nullptr); }

    QStringList errors;       // every box shown, in order
    QString folderAnswer;     // what the folder chooser "picks"; empty = cancelled
    QStringList folderStarts; // the start folders it was asked with

    void errorMessage(const QString& text) override { errors << text; }
    void appError(const QString& text) override { errors << text; }
    void message(const QString& text) override { errors << text; }
    void information(const QString& text) override { errors << text; }
    bool warningYesNo(const QString& text) override { errors << text; return false; }
    bool confirmYesNo(const QString& text) override { errors << text; return false; }
    void errorBox(const QString&, const QString& text) override { errors << text; }
    int threeButtons(const QString&, const QString& text, ia::Icon, const QStringList&,
                     const QStringList&) override {
        errors << text;
        return 0;
    }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString folderName(const QString&, const QString& startDir) override {
        folderStarts << startDir;
        return folderAnswer;
    }
    int runModal(QDialog*) override { return 0; }
    bool openWithShell(const QString&) override { return false; }
    void showMessageWindow(const QString&) override {}
    void addMessageLine(const QString&) override {}
    void hideMessageWindow() override {}
    void showProgress(int, int, int, const QString&) override {}
    void stepProgress(const QString&) override {}
    void hideProgress() override {}
};
