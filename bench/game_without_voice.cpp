// The game's window started as the program starts it, but with no voice: next to the real
// executable in the start-up figures, it shows what setting up speech costs.
#include "mainwindow.h"

#include <QApplication>
#include <QStyleHints>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QGuiApplication::styleHints()->setCursorFlashTime(0); // as the game does
    TForm1 form(QCoreApplication::applicationDirPath(), nullptr);
    form.show();
    return app.exec();
}
