// Process start. The main window arrives with its own module; until then an empty window.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zarvo"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("zarvo"));
    window.resize(1024, 768);
    window.show();
    return app.exec();
}
