#pragma once
// A sunken panel that shows a name looked up for a code. Its size never follows its text: a long
// name is cut short with "…" (text() keeps the whole of it), so a window keeps its size
// and its buttons stay where the mouse expects them while the names fill in. Like every value
// panel it takes the focus on a click and takes no typing (ReadOnlyLook).

#include <QLabel>

class NamePanel : public QLabel {
    Q_OBJECT
public:
    explicit NamePanel(QWidget* parent = nullptr, int minWidth = 60);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_width;
};
