#include "field.h"

namespace rules {

QString brickText(const QString &word, const QString &meaning) {
    return word + QStringLiteral("    -    ") + meaning;
}

QByteArray takeBottomBrick(BrickStack &stack) {
    const QByteArray entry = stack.first().entry;
    stack.removeFirst();
    return entry;
}

void moveToMastered(const QByteArray &entry, WordList &errwords, WordList &rightwords) {
    if (const int at = errwords.find(entry); at >= 0)
        errwords.remove(at);
    if (rightwords.find(entry) < 0)
        rightwords.append(entry);
}

void moveToReview(const QByteArray &entry, WordList &errwords, WordList &rightwords) {
    if (errwords.find(entry) < 0)
        errwords.append(entry);
    if (const int at = rightwords.find(entry); at >= 0)
        rightwords.remove(at);
}

} // namespace rules
