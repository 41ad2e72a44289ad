#include "errorreport.h"

#include "error.h"
#include "folders.h"

#include <QMessageBox>
#include <exception>

QString VelmoraError::text() const {
    const QString file = displayPath(m_file);
    switch (m_kind) {
    case Kind::CannotOpen:
        return QStringLiteral("Cannot open file %1").arg(file);
    case Kind::CannotCreate:
        return QStringLiteral("Cannot create file %1").arg(file);
    case Kind::CannotCreateFolder:
        return QStringLiteral("Cannot create folder %1").arg(file);
    case Kind::IndexOutOfBounds:
        return QStringLiteral("List index out of bounds (%1)").arg(m_index);
    case Kind::UnableToWrite:
        return QStringLiteral("Unable to write to %1").arg(file);
    case Kind::TooFewEntries:
        return QString::fromUtf8("这个单词表里不同的单词不到四个，无法出题。");
    case Kind::Other:
        break;
    }
    return m_file;
}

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
