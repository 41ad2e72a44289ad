// The game's window started as the program starts it, but with no voice: next to the real
// executable in the start-up figures, it shows what setting up speech costs.
#include "mainwindow.h"

#include <QApplication>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    TForm1 form(QCoreApplication::applicationDirPath(), nullptr);
    form.show();
    return app.exec();
}
