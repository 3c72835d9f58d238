#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("MIRVOLKA"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Облік фінансових документів"));
    window.resize(800, 500);
    window.show();
    return app.exec();
}
