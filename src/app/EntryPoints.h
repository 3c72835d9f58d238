#pragma once
// The windows the main window opens that live in other parts of the program. Each part puts its
// entry function here when it joins; a command whose entry is still empty does nothing, so its
// button or menu entry stays in place meanwhile.

#include "data/clDm.h"

#include <QString>

#include <array>
#include <functional>

struct MainEntryPoints {
    using Command = std::function<void()>;

    // The estimates menu.
    Command ShowR_Kosht, ShowR_KoshtZm, ShowR_KoshtZmGl, ShowR_KoshtUz, ShowR_PlanV, ShowKoshtHlp;
    Command CompressYearTables, ArchiveYearTables;  // maintenance of the year tables
    // The buttons.
    Command ShowR_Order, ShowR_Distrib, ShowR_Docum, ShowFndR_Docum, ShowExpR_Docum, ShowImR_Docum;
    // The service menu.
    Command CompressDocuments, CompressBooks, ArchiveDocuments, ShowClear;

    // The budget picker: takes the field's text, gives back whether a row was confirmed and the
    // code to show (the chosen row's code, else the text it was given).
    struct Pick {
        bool Confirmed = false;
        QString Code;
    };
    std::function<Pick(const QString& current)> SelectBudg;

    // The book windows of the menu of books, by Book: create the window with its tool bar shown
    // or hidden, show it modally, free it. The main window prepares the cache first.
    std::array<std::function<void(bool toolBar)>, kBookCount> books;
};

MainEntryPoints& entryPoints();
