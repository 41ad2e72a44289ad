#include "rules.h"

namespace rules {

qint32 pointsFor(qint32 level, qint32 combo) {
    const quint32 points =
        static_cast<quint32>(level) * (static_cast<quint32>(wrapAdd(combo, -1)) * 20u + 100u);
    return static_cast<qint32>(points);
}

AfterRight afterRight(qint32 streak, qint32 bricks) {
    if (bricks <= 0)
        return AfterRight::NextRound;
    if (streak == 2)
        return AfterRight::NextRoundAndWarn;
    if (streak == 3)
        return AfterRight::TakeBrickBack;
    return AfterRight::NextRound;
}

int slideTowards(int top, int target, int step) {
    if (top == target)
        return top;
    const int next = top < target ? top + step : top - step;
    return (top < target && next >= target) || (top > target && next <= target) ? target : next;
}

QPoint centredPosition(QSize screen, QSize client) {
    // C++ integer division truncates toward zero.
    return QPoint((screen.width() - client.width()) / 2, (screen.height() - client.height()) / 2);
}

QString statisticsLine(Statistic line, qint64 count) {
    const char *prefix = "";
    switch (line) {
    case Statistic::Learned:
        prefix = "已经背会的单词数：";
        break;
    case Statistic::ToReview:
        prefix = "需要复习的单词数：";
        break;
    case Statistic::Done:
        prefix = "这次已做的单词数：";
        break;
    case Statistic::Right:
        prefix = "刚刚做对的单词数：";
        break;
    }
    return QString::fromUtf8(prefix) + QString::number(count) + QString::fromUtf8("个");
}

} // namespace rules
