// The reference for start-up figures: the least Qt Widgets program with a window like the
// game's, one frameless 640x480 widget with a few labels.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.setFixedSize(640, 480);
    const char *texts[] = {"Score: 0", "Record: 0", "已经背会的单词数：0个",
                           "需要复习的单词数：0个"};
    for (int i = 0; i < 4; ++i) {
        auto *label = new QLabel(QString::fromUtf8(texts[i]), &window);
        label->setGeometry(20, 20 + 30 * i, 300, 24);
    }
    window.show();
    return app.exec();
}
