// NamePanel in the layouts of the entry dialogs: a code panel beside a name panel, name panels
// spanning columns of a grid, in a window that takes its layout's size.
#include "platform/widgets/NamePanel.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

QRect placed(const QWidget* w, const QWidget* window) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); }

// The head of an estimate dialog ("КВК", its code, its name) over a grid whose name panels span
// three columns; the window is as large as its layout asks. Every panel lies inside the window and
// over no other, whatever the names.
TEST(NamePanel, PanelsStayInsideTheirWindowAndBesideEachOther) {
    QDialog d;
    auto* main = new QVBoxLayout(&d);
    auto* head = new QHBoxLayout;
    auto* code = new NamePanel(nullptr, 50);
    auto* kvkName = new NamePanel(nullptr, 300);
    head->addWidget(new QLabel(QStringLiteral("КВК")));
    head->addWidget(code);
    head->addWidget(kvkName, 1);
    main->addLayout(head);
    auto* g = new QGridLayout;
    QList<NamePanel*> names;
    for (int row = 0; row < 3; ++row) {
        g->addWidget(new QLabel(QStringLiteral("Код")), row, 0);
        g->addWidget(new QLineEdit, row, 1);
        g->addWidget(new QLabel(QStringLiteral("Назва")), row, 2);
        names << new NamePanel(nullptr, 240);
        g->addWidget(names.last(), row, 3, 1, 3);
    }
    main->addLayout(g);
    main->setSizeConstraint(QLayout::SetFixedSize);
    code->setText(QStringLiteral("6"));
    kvkName->setText(QStringLiteral("Відділ освіти"));
    d.show();
    QCoreApplication::processEvents();
    const QSize before = d.size();
    for (NamePanel* n : names)
        n->setText(QString(200, u'Ш'));
    QCoreApplication::processEvents();

    EXPECT_EQ(d.size(), before);  // a long name changes no size
    EXPECT_GE(code->width(), 50);
    EXPECT_FALSE(placed(code, &d).intersects(placed(kvkName, &d)));
    for (const NamePanel* p : QList<NamePanel*>{code, kvkName} + names)
        EXPECT_TRUE(d.rect().contains(placed(p, &d))) << placed(p, &d).right() << " in " << d.width();
}

}  // namespace
