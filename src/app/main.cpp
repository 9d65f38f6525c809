#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Sorvane"));
    QApplication::setApplicationName(QStringLiteral("Sorvane"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Sorvane"));
    window.show();
    return app.exec();
}
