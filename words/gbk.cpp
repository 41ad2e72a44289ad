#include "gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

QString fromGbk(const QByteArray &bytes) {
    qsizetype n = bytes.size();
    // Walk the characters to see whether the last byte is a lone lead byte.
    qsizetype i = 0;
    while (i < n) {
        if (isGbkLead(static_cast<unsigned char>(bytes[i]))) {
            if (i + 1 == n) {
                n = i;
                break;
            }
            i += 2;
        } else {
            ++i;
        }
    }
    QStringDecoder decoder("GBK");
    return decoder.decode(QByteArrayView(bytes.constData(), n));
}

QByteArray toGbk(const QString &text) {
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}
