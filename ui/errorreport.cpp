#include "errorreport.h"

#include "error.h"

#include <QMessageBox>
#include <exception>

QString currentErrorText() {
    try {
        throw;
    } catch (const VelmoraError &e) {
        return e.text();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

void showErrorReport(QWidget *parent, const QString &text) {
    QMessageBox::critical(parent, QStringLiteral("Velmora"), text);
}
